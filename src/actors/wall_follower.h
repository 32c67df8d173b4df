// The wall follower's decisions: the order in which it tries the four directions, and the
// move each direction makes.
#pragma once

#include <array>
#include <cstdint>

namespace actors {

// Right turn, straight on, left turn, back, for the current facing (taken modulo 4).
std::array<int16_t, 4> attemptOrder(int16_t facing);

struct MoveDelta {
  int16_t dx = 0;
  int16_t dy = 0;
};

// One 4-pixel move in the direction `facing` (taken modulo 4).
MoveDelta moveDelta(int16_t facing);

}  // namespace actors
