// What a host passes on of the keys.
#include "hosts/common/input/key_feed.h"

#include "hosts/common/input/set_one_keys.h"

namespace hosts {

KeyFeed::KeyFeed() : held_(keyCount(), false) {}

void KeyFeed::queue(std::size_t index, bool down) {
  const KeyBytes b = setOneBytes(index, down);
  pendingBytes_.insert(pendingBytes_.end(), b.bytes.begin(), b.bytes.begin() + b.count);
}

void KeyFeed::keyChanged(std::size_t index, bool down) {
  if (index >= held_.size()) return;
  if (!down && !held_[index]) return;
  held_[index] = down;
  queue(index, down);
}

void KeyFeed::releaseHeldKeys() {
  for (std::size_t i = 0; i < held_.size(); ++i) {
    if (!held_[i]) continue;
    held_[i] = false;
    queue(i, false);
  }
}

void KeyFeed::collectKeys(std::vector<platform::InputEvent>& events) {
  for (uint8_t byte : pendingBytes_)
    events.push_back({.kind = platform::InputEvent::Kind::key, .byte = byte});
  pendingBytes_.clear();
}

void KeyFeed::collectQuit(std::vector<platform::InputEvent>& events) {
  if (!quitRequested_ || quitSent_) return;
  // Escape, so that the game ends its own way: exit handler, farewell, exit code 0.
  static const uint8_t escape = setOneBytes(keyIndexOfWebCode("Escape"), true).bytes[0];
  events.push_back({.kind = platform::InputEvent::Kind::key, .byte = escape});
  quitSent_ = true;
}

}  // namespace hosts
