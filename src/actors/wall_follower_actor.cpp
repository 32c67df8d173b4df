// The wall follower: the right-hand rule, one move a frame.
#include "actors/wall_follower_actor.h"

namespace actors {
namespace {

int16_t turned(int16_t facing, int quarterTurns) {
  return static_cast<int16_t>((facing + quarterTurns) & 3);
}

}  // namespace

std::array<int16_t, 4> attemptOrder(int16_t facing) {
  return {turned(facing, 1), turned(facing, 0), turned(facing, 3), turned(facing, 2)};
}

void WallFollowerActor::think(World& world) {
  // A failed attempt changes nothing, so trying all four costs only time.
  for (const int16_t next : attemptOrder(facing)) {
    const Delta d = facingDelta(next, stepPixels);
    if (tryMove(world, d.dx, d.dy)) {
      facing = next;
      break;
    }
  }
  animStep = static_cast<int16_t>((animStep + 1) % 4);
}

}  // namespace actors
