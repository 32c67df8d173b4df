// The demo world: 20 x 20 rooms of 13 x 11 cells, generated from a fixed seed.
#pragma once

#include <cstdint>
#include <vector>

namespace art {

// The 260 x 220 map of tile numbers, row by row. Rooms form a maze of passages (a spanning tree
// from the hero's start room plus some loops); each room has a landscape (meadow, forest,
// desert, castle, village, house, lake, cave) and a layout (open hall, corridors, chambers,
// lake). The start room and the room at the map origin are drawn by hand for the actors there.
std::vector<uint8_t> generateWorld();

}  // namespace art
