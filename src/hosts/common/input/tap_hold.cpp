// Holding back a tap's release by a tick.
#include "hosts/common/input/tap_hold.h"

#include <array>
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

  // The keys pressed so far in this tick, by prefix and make code.
  std::array<std::array<bool, 128>, 3> pressed{};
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
    if (isPrefix(e.byte) && !prefix) {
      prefix = e;
      continue;
    }
    const std::size_t set = prefix ? prefixIndex(prefix->byte) : 0;
    bool& down = pressed[set][e.byte & 0x7F];
    if ((e.byte & releaseBit) && down) {
      holding = true;
      if (prefix) held_.push_back(*prefix);
      held_.push_back(e);
    } else {
      if (!(e.byte & releaseBit)) down = true;
      if (prefix) events.push_back(*prefix);
      events.push_back(e);
    }
    prefix.reset();
  }
  if (prefix) events.push_back(*prefix);  // its key byte comes in a later tick
}

}  // namespace hosts
