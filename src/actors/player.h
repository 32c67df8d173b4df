// The hero's decisions: the boomerang's velocity and the catch test.
#pragma once

#include <cstdint>

#include "actors/actor.h"

namespace actors {

inline constexpr int16_t boomerangSpeed = 8;  // pixels per frame
inline constexpr int16_t boomerangSprite = 25;

struct Velocity {
  int16_t dx = 0;
  int16_t dy = 0;
};

// The boomerang's velocity for the thrower's facing; none for a facing outside 0 to 3.
Velocity boomerangVelocity(int16_t facing);

// True when the two boxes' corners lie in the same tile of their rooms (x div 16 and y div 16,
// truncating towards zero). The rooms are not compared.
bool sameTile(const Actor& a, const Actor& b);

}  // namespace actors
