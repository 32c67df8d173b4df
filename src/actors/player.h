// The hero's decision of the catch, and the boomerang's constants.
#pragma once

#include <cstdint>

#include "actors/actor.h"

namespace actors {

inline constexpr int16_t boomerangSpeed = 8;  // pixels per frame
inline constexpr int16_t boomerangSprite = 25;

// True when the two boxes' corners lie in the same tile of their rooms (x div 16 and y div 16,
// truncating towards zero). The rooms are not compared.
bool sameTile(const Actor& a, const Actor& b);

}  // namespace actors
