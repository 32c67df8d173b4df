// Holding back a tap's release until the game has seen the key down.
#include "hosts/common/input/tap_hold.h"

#include <algorithm>
#include <optional>

namespace hosts {

namespace {

constexpr uint8_t releaseBit = 0x80;

// Where a key lies among the prefixes of set 1: none, 0xE0, 0xE1.
std::size_t prefixIndex(uint8_t prefix) {
  return prefix == 0xE0 ? 1 : prefix == 0xE1 ? 2 : 0;
}

bool isPrefix(uint8_t byte) {
  return byte == 0xE0 || byte == 0xE1;
}

}  // namespace

void TapHold::pass(std::vector<platform::InputEvent>& events, std::size_t first) {
  scratch_.assign(held_.begin(), held_.end());
  scratch_.insert(scratch_.end(), events.begin() + static_cast<std::ptrdiff_t>(first),
                  events.end());
  held_.clear();
  events.resize(first);

  // The wait these bytes reach the program in: the machine keeps the bytes taken before the
  // first frame until the program first waits, which is after frame 1.
  const uint32_t wait = std::max<uint32_t>(frames_, 1);
  std::optional<platform::InputEvent> prefix;  // a prefix byte whose key byte is still to come
  bool holding = false;
  for (const platform::InputEvent& e : scratch_) {
    if (e.kind != platform::InputEvent::Kind::key) {
      events.push_back(e);
      continue;
    }
    if (holding) {
      held_.push_back(e);
      continue;
    }
    if (isPrefix(e.byte) && !prefix && passedPrefix_ == 0) {
      prefix = e;
      continue;
    }
    const std::size_t set = prefix ? prefixIndex(prefix->byte) : passedPrefix_;
    uint32_t& pressedIn = pressedIn_[set][e.byte & 0x7F];
    if ((e.byte & releaseBit) && pressedIn != up && pressedIn >= frames_) {
      // Not yet seen by the frame after its press's wait: this and all that follows wait.
      holding = true;
      if (prefix) held_.push_back(*prefix);
      held_.push_back(e);
    } else {
      if (e.byte & releaseBit) {
        pressedIn = up;
      } else if (pressedIn == up) {
        pressedIn = wait;
      }
      if (prefix) events.push_back(*prefix);
      events.push_back(e);
      passedPrefix_ = 0;
    }
    prefix.reset();
  }
  if (prefix) {  // its key byte comes in a later tick
    events.push_back(*prefix);
    passedPrefix_ = prefixIndex(prefix->byte);
  }
}

}  // namespace hosts
