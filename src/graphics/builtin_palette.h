// The built-in palette in which every frame is shown.
#pragma once

#include <array>
#include <cstdint>

#include "graphics/frame.h"

namespace graphics {

// 256 entries of red, green, blue, each a 6-bit DAC value.
extern const Palette builtinPalette;

}  // namespace graphics
