// The demo's 143 tiles, painted pixel by pixel in the built-in palette.
#pragma once

#include "art/canvas.h"

namespace art {

// Tile number 1 to 143 (see tile_numbers.h for what each one is).
Canvas paintTile(int number);

}  // namespace art
