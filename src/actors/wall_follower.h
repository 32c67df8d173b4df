// The wall follower's decision: the order in which it tries the four directions.
#pragma once

#include <array>
#include <cstdint>

namespace actors {

// Right turn, straight on, left turn, back, for the current facing (taken modulo 4).
std::array<int16_t, 4> attemptOrder(int16_t facing);

}  // namespace actors
