// The actors' window on the engine.
#include "actors/world.h"

#include <stdexcept>

#include "graphics/level.h"

namespace actors {

bool World::isWall(int col, int row) const {
  if (col < 0 || col >= graphics::mapColumns || row < 0 || row >= graphics::mapRows) return true;
  return levelMap[graphics::mapColumns * row + col] >= graphics::firstWallTile;
}

void World::fatalError(core::RuntimeError error, core::FarPtr site) const {
  fatal(error, site);
  throw std::logic_error("the fatal-error call of the actors' world returned");
}

}  // namespace actors
