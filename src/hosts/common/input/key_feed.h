// What a host passes on of the keys: each press and release as its set-1 bytes, and Escape
// once when the player or the system asks the game to end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/input_event.h"

namespace hosts {

class KeyFeed {
 public:
  KeyFeed();

  // Key `index` of the set-1 key table went down or up; an index past the table (a key with
  // no set-1 code) is ignored. A release of a key not seen pressed (held when the host took
  // the focus) is not passed on; a repeated press sends its make code again, as a keyboard's
  // typematic does.
  void keyChanged(std::size_t index, bool down);
  // The host lost the focus: every key held is released, or it would stay down.
  void releaseHeldKeys();
  // Ends the game as Escape does: the window closed, the page left, SIGINT or SIGTERM
  // (QuitSignals) raised.
  void requestQuit() { quitRequested_ = true; }

  // Appends the key bytes since the last call, one event each.
  void collectKeys(std::vector<platform::InputEvent>& events);
  // Appends Escape's make code, once, after the game was asked to end.
  void collectQuit(std::vector<platform::InputEvent>& events);

 private:
  void queue(std::size_t index, bool down);

  std::vector<uint8_t> pendingBytes_;
  std::vector<bool> held_;  // by key table index
  bool quitRequested_ = false;
  bool quitSent_ = false;
};

}  // namespace hosts
