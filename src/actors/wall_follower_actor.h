// The wall follower: walks along walls by the right-hand rule, one 4-pixel move a frame.
#pragma once

#include <array>
#include <cstdint>

#include "actors/actor.h"

namespace actors {

class WallFollowerActor : public Actor {
 public:
  using Actor::Actor;
  void think(World& world) override;
};

// The order in which it tries the four directions: right turn, straight on, left turn, back,
// for the current facing (taken modulo 4).
std::array<int16_t, 4> attemptOrder(int16_t facing);

}  // namespace actors
