// The actors' window on the engine.
#include "actors/world.h"

#include "graphics/level.h"

namespace actors {

bool World::isWall(int col, int row) const {
  if (col < 0 || col >= graphics::mapColumns || row < 0 || row >= graphics::mapRows) return true;
  return levelMap[graphics::mapColumns * row + col] >= graphics::firstWallTile;
}

}  // namespace actors
