// Validation of a world map and of the level and sprite files built from it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/level.h"
#include "lib/level_data.h"

namespace assets {

// True for a tile number the actors cannot walk on.
inline bool isWall(uint32_t tile) {
  return tile >= graphics::firstWallTile;
}

// Every fault of a 260 x 220 map of tile numbers, each naming its cell and room: tile numbers
// outside 1 to 143, map-edge cells that are not walls, room edges whose cells differ in
// passability across the edge, rooms that cannot be reached on foot from the hero's start and
// actors that start on a wall. Long runs of one kind of fault are cut short with a count.
std::vector<std::string> checkWorld(const std::vector<uint32_t>& tiles, int width, int height);

// The map faults above plus palette values over 63.
std::vector<std::string> checkLevel(const LevelData& level);

}  // namespace assets
