// The demo's sprites in sprite-number order, painted in the built-in palette.
#pragma once

#include <vector>

#include "art/canvas.h"

namespace art {

// Sprite 0 a small sparkle; 1 to 12 the hero and 13 to 24 the old wizard with his staff (down,
// left, up, right; three frames each, the middle one standing); 25 to 27 the boomerang turning.
// Unpainted pixels (-1) are transparent.
std::vector<Canvas> paintSprites();

}  // namespace art
