// The built-in palette in which every frame is shown.
#pragma once

#include <array>
#include <cstdint>

namespace graphics {

// 256 entries of red, green, blue, each a 6-bit DAC value.
extern const std::array<uint8_t, 768> builtinPalette;

}  // namespace graphics
