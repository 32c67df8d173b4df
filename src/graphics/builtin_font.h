// The built-in proportional font: 256 glyphs of seven rows.
#pragma once

#include <array>
#include <cstdint>

namespace graphics {

constexpr int glyphCount = 256;
constexpr int glyphBytes = 8;
constexpr int glyphRows = 7;
constexpr int builtinFontBytes = glyphCount * glyphBytes;  // 2048

// Glyph c is bytes 8c to 8c + 7. Bytes 0 to 6 are the pixel rows, top first, each below 80h:
// bit 0 is the leftmost pixel and the highest set bit marks the row's end (it is not drawn),
// so 5Fh is five ink pixels then one paper pixel. Byte 7 is 80h + the advance. Every row of a
// glyph is as wide as its advance and ends in a paper column, so letters never touch; glyph 0
// alone is seven rows of one paper pixel with advance 0.
extern const std::array<uint8_t, builtinFontBytes> builtinFont;

}  // namespace graphics
