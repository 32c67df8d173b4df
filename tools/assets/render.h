// Pictures of a level: the whole world, or one room, in the colours the game shows.
#pragma once

#include "assets/level_data.h"
#include "image/png.h"

namespace assets {

// The 4160 x 3520 picture of the whole map, in the built-in palette. Cells with a tile number
// outside 1 to 143 are drawn in colour 0.
image::IndexedImage renderWorld(const LevelData& level);

// The 208 x 176 picture of the room whose top-left map cell is (col, row); col and row must be
// multiples of 13 and 11 inside the map.
image::IndexedImage renderRoom(const LevelData& level, int col, int row);

}  // namespace assets
