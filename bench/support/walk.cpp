/*
 * Draws key presses and releases from a xorshift generator, so that the same seed and tick count
 * give the same walk each time.
 */
#include "support/walk.h"

#include <algorithm>

namespace bench {

hosts::Recording walk(uint32_t ticks, uint32_t seed) {
  constexpr uint8_t arrows[4] = {0x48, 0x50, 0x4B, 0x4D};  // up, down, left, right
  constexpr uint8_t ctrl = 0x1D;
  constexpr uint8_t released = 0x80;
  // Xorshift never leaves zero, so seed 0 becomes 1.
  uint32_t x = seed == 0 ? 1 : seed;
  auto next = [&x](uint32_t bound) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x % bound;
  };
  hosts::Recording r;
  int held = -1;
  for (uint32_t t = 2; t < ticks; t += 8 + next(120)) {
    // The old arrow is released before the next is pressed, both at tick t; the stable sort keeps
    // that order.
    if (held >= 0)
      r.events.push_back({.tick = t, .byte = static_cast<uint8_t>(arrows[held] | released)});
    held = next(5) == 0 ? -1 : static_cast<int>(next(4));
    if (held >= 0) r.events.push_back({.tick = t, .byte = arrows[held]});
    if (next(6) == 0) {
      r.events.push_back({.tick = t, .byte = ctrl});
      r.events.push_back({.tick = t + 6, .byte = static_cast<uint8_t>(ctrl | released)});
    }
  }
  // In tick order, as a recording holds them.
  std::stable_sort(r.events.begin(), r.events.end(),
                   [](const auto& a, const auto& b) { return a.tick < b.tick; });
  return r;
}

}  // namespace bench
