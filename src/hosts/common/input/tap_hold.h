// The rule that no tap is lost: a key's release waits until the game has seen the key down.
// The game looks at its key table once a frame, between the end of one frame's wait and the
// start of the next: the Escape test after the wait, then the actors' think after the frame
// is presented. Key bytes reach the program only while it waits, so a key whose press came
// in the wait of frame n has been seen down by both once frame n + 1 is presented. Its
// release waits until then, and reaches the machine at the next tick. One rule on the input
// path every host shares (window, page, replay), so that a recording made in the window
// replays to the same frames.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/input_event.h"

namespace hosts {

class TapHold {
 public:
  // The program presented a frame; the key bytes of the ticks that follow reach it in the
  // wait after this frame.
  void framePresented() { ++frames_; }

  // `events` from `first` on are one tick's, in the order a host collected them; they are
  // replaced by what reaches the machine at that tick: the key bytes held from the ticks
  // before, then this tick's, up to the first release (with its 0xE0 or 0xE1 prefix) of a key
  // whose press reached the machine after the last frame presented. From that release on,
  // the key bytes wait, in their order, for the next tick, where the rule applies to them
  // again. A key is its prefix and make code; a repeated press of a key held down changes
  // nothing. Stick and button events always pass.
  void pass(std::vector<platform::InputEvent>& events, std::size_t first);

  // Key bytes waiting for a later tick.
  std::size_t held() const { return held_.size(); }

 private:
  static constexpr uint32_t up = 0;  // a key not down, in `pressedIn_`

  std::vector<platform::InputEvent> held_;
  std::vector<platform::InputEvent> scratch_;
  uint32_t frames_ = 0;  // frames presented
  // For each key down, by prefix (none, 0xE0, 0xE1) and make code: the frame in whose wait
  // its press reached the program.
  std::array<std::array<uint32_t, 128>, 3> pressedIn_{};
  // The prefix of the next key byte, when the prefix reached the machine in a tick before it.
  std::size_t passedPrefix_ = 0;
};

}  // namespace hosts
