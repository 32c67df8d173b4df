// The actor record's construction and its movement: steps, room changes and tile collision.
#include "actors/actor.h"

#include "graphics/level.h"

namespace actors {

Delta facingDelta(int16_t facing, int16_t pixels) {
  const auto minus = static_cast<int16_t>(-pixels);
  switch (facing) {
    case direction::down:
      return {0, pixels};
    case direction::left:
      return {minus, 0};
    case direction::up:
      return {0, minus};
    case direction::right:
      return {pixels, 0};
    default:
      return {};
  }
}

Actor::Actor(int16_t spriteBase, int16_t roomCol, int16_t roomRow, int16_t x, int16_t y)
    : spriteBase(spriteBase),
      roomCol(roomCol),
      roomRow(roomRow),
      x(x),
      y(y),
      depthKey(roomCol + x) {}

void Actor::applySteps(const World& world) {
  // Decided before any move: the walk cycles also while a blocked actor pushes at a wall.
  animStep = (stepsX == 0 && stepsY == 0) ? 0 : static_cast<int16_t>((animStep + 1) % 4);
  if (stepsY > 0) {
    stepsY = tryMove(world, 0, stepPixels) ? static_cast<int16_t>(stepsY - 1) : int16_t{0};
    facing = direction::down;
  }
  if (stepsY < 0) {
    stepsY = tryMove(world, 0, -stepPixels) ? static_cast<int16_t>(stepsY + 1) : int16_t{0};
    facing = direction::up;
  }
  if (stepsX > 0) {
    stepsX = tryMove(world, stepPixels, 0) ? static_cast<int16_t>(stepsX - 1) : int16_t{0};
    facing = direction::right;
  }
  if (stepsX < 0) {
    stepsX = tryMove(world, -stepPixels, 0) ? static_cast<int16_t>(stepsX + 1) : int16_t{0};
    facing = direction::left;
  }
}

bool Actor::tryMove(const World& world, int16_t dx, int16_t dy) {
  constexpr int roomColumns = graphics::roomColumns;
  constexpr int roomRows = graphics::roomRows;
  // The edges are tested left, right, top, bottom, before any probe. A crossing shifts the
  // coordinate by the room size less the box, from the position before the move, and counts
  // as a move whatever lies beyond; only leaving the map is refused.
  const int nx = x + dx;
  if (nx < 0) {
    if (roomCol - roomColumns < 0) return false;
    roomCol = static_cast<int16_t>(roomCol - roomColumns);
    x = static_cast<int16_t>(x + roomMaxX);
    return true;
  }
  const int cL = nx / boxPixels;
  const int cR = (nx + boxPixels - 1) / boxPixels;
  if (cR > roomColumns - 1) {
    if (roomCol + roomColumns > lastRoomCol) return false;
    roomCol = static_cast<int16_t>(roomCol + roomColumns);
    x = static_cast<int16_t>(x - roomMaxX);
    return true;
  }
  const int ny = y + dy;
  if (ny < 0) {
    if (roomRow - roomRows < 0) return false;
    roomRow = static_cast<int16_t>(roomRow - roomRows);
    y = static_cast<int16_t>(y + roomMaxY);
    return true;
  }
  // Only the lower half of the box collides: its middle row and its bottom row.
  const int rT = (ny + boxPixels / 2) / boxPixels;
  const int rB = (ny + boxPixels - 1) / boxPixels;
  if (rB > roomRows - 1) {
    if (roomRow + roomRows > lastRoomRow) return false;
    roomRow = static_cast<int16_t>(roomRow + roomRows);
    y = static_cast<int16_t>(y - roomMaxY);
    return true;
  }
  if (world.isWall(roomCol + cL, roomRow + rT) || world.isWall(roomCol + cR, roomRow + rT) ||
      world.isWall(roomCol + cL, roomRow + rB) || world.isWall(roomCol + cR, roomRow + rB)) {
    return false;
  }
  x = static_cast<int16_t>(nx);
  y = static_cast<int16_t>(ny);
  return true;
}

}  // namespace actors
