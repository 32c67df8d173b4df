// Pictures of a level: the whole world, or one room, in the colours the game shows.
#pragma once

#include <string>
#include <vector>

#include "authoring/level_data.h"
#include "driver/world_file.h"
#include "image/png.h"

namespace assets {

// The 4160 x 3520 picture of the whole map, in the built-in palette. Cells with a tile number
// outside 1 to 143 are drawn in colour 0.
image::IndexedImage renderWorld(const authoring::LevelData& level);

// The 208 x 176 picture of the room whose top-left map cell is (col, row); col and row must be
// multiples of 13 and 11 inside the map.
image::IndexedImage renderRoom(const authoring::LevelData& level, int col, int row);

// The palette entry of the crosses drawRoutes puts where a wall refused a move: bright red.
inline constexpr uint8_t routeStopColour = 12;

// Draws over `room`, renderRoom's picture of the room at (col, row), the routes the check
// follows (see followRoute) of the world's scripted actors that start in it, each in its
// label's colour: the outline of its start box, a line through the middle of the lower half of
// its box (the half that collides) from frame to frame, and a cross where a wall refused a
// move. `map` is the level's map. Returns how each actor drawn is named in messages.
std::vector<std::string> drawRoutes(image::IndexedImage& room, int col, int row,
                                    const driver::WorldFile& world,
                                    const std::vector<uint8_t>& map);

}  // namespace assets
