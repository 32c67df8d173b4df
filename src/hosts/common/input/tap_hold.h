// The rule that no tap is lost: a key's release that would reach the machine in the same tick
// as its press waits for the next tick, so that the game has a tick in which the key is down.
// One rule on the input path every host shares (window, page, replay), so that a recording
// made in the window replays to the same frames.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/input_event.h"

namespace hosts {

class TapHold {
 public:
  // `events` from `first` on are one tick's, in the order a host collected them; they are
  // replaced by what reaches the machine at that tick: the key bytes held from the tick
  // before, then this tick's, up to the first release (with its 0xE0 or 0xE1 prefix) of a key
  // pressed earlier in the same tick. From that release on, this tick's key bytes wait, in
  // their order, for the next tick, where the rule applies to them again. Stick and button
  // events always pass.
  void pass(std::vector<platform::InputEvent>& events, std::size_t first);

  // Key bytes waiting for the next tick.
  std::size_t held() const { return held_.size(); }

 private:
  std::vector<platform::InputEvent> held_;
  std::vector<platform::InputEvent> scratch_;
};

}  // namespace hosts
