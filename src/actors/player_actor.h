// The hero: steered by the arrow keys or the stick, throws and flies the boomerang.
#pragma once

#include <cstdint>

#include "actors/actor.h"

namespace actors {

inline constexpr int16_t boomerangSpeed = 8;  // pixels per frame
inline constexpr int16_t boomerangSprite = 25;

class PlayerActor : public Actor {
 public:
  using Actor::Actor;
  // Sets pending steps from this frame's controls, throws the boomerang when asked and none
  // flies, flies it, then applies the steps.
  void think(World& world) override;

 private:
  void throwBoomerang(World& world);
  void flyBoomerang(World& world) const;
};

// The catch: true when the two boxes' corners lie in the same tile of their rooms (x div 16
// and y div 16, truncating towards zero). The rooms are not compared.
bool sameTile(const Actor& a, const Actor& b);

}  // namespace actors
