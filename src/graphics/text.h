// The text renderer: strings in the built-in font, in ink and paper colours.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/short_string.h"

namespace graphics {

class Text {
 public:
  // Starts on `videoMemory` (64000 bytes at least), as the BIOS leaves the text settings.
  explicit Text(uint8_t* videoMemory) : textSurface(videoMemory) {}

  uint8_t textInk = 0;    // every value is drawn, 255 included
  uint8_t textPaper = 0;  // 255 leaves paper pixels unchanged
  // 64000 bytes of 320-byte rows, where (x, y) is byte 320y + x; video memory until the
  // driver points it at backBuffer.
  uint8_t* textSurface;

  // Draws `s` with its first glyph's top-left pixel at (x, y mod 256) of textSurface and
  // returns the sum of the advances (0 for an empty string, which draws nothing). The pen
  // moves on in 16-bit arithmetic. Pixels are never written outside the surface: a glyph that
  // crosses the right edge goes on at the left of the next row, as the surface is one line of
  // rows, but anything past the last byte is dropped, and so is anything left of column 0
  // (x read as signed, so a label pushed past the left edge is cut there).
  uint16_t drawText(uint16_t x, uint16_t y, std::string_view s);
  uint16_t drawText(uint16_t x, uint16_t y, const core::ShortString& s) {
    return drawText(x, y, s.view());
  }

  // Draws glyph `c` with its top-left pixel at column px (read as signed) of row py, with the
  // same clipping, and returns its advance.
  uint8_t drawGlyph(uint8_t c, uint16_t px, uint16_t py);

  // The four shifts of a label's outline drawn in one colour: the diagonal neighbours
  // (-1, -1), (1, -1), (-1, 1), (1, 1), or the side ones (-1, 0), (1, 0), (0, -1), (0, 1).
  enum class Ring { diagonal, side };

  // Draws `s` at the four shifts of `ring` from (x, y) in textInk, leaving the surface as
  // four drawText calls at (uint16_t)(x + dx), (uint16_t)(y + dy) would. Where all four lie
  // wholly inside the surface with paper left alone, each pixel of their union is written
  // once; anywhere else it is those four calls.
  void drawRing(int16_t x, int16_t y, std::string_view s, Ring ring);
  void drawRing(int16_t x, int16_t y, const core::ShortString& s, Ring ring) {
    drawRing(x, y, s.view(), ring);
  }

  // The sum of the advances of the characters of `s`: what drawText returns. Draws nothing.
  uint16_t textWidth(std::string_view s) const;
  uint16_t textWidth(const core::ShortString& s) const { return textWidth(s.view()); }

 private:
  // One row of `width` pixels from the bits of `rowByte`, starting at (column, line).
  void drawRow(uint8_t rowByte, int width, int column, int line);
};

}  // namespace graphics
