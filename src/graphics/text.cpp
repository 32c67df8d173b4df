// The text renderer: glyphs drawn straight from their row bytes.
#include "graphics/text.h"

#include <array>
#include <bit>
#include <climits>

#include "graphics/builtin_font.h"
#include "graphics/frame.h"

namespace graphics {

uint16_t Text::drawText(uint16_t x, uint16_t y, std::string_view s) {
  if (s.empty()) return 0;
  const uint16_t row = y & 0xFF;
  uint16_t pen = x;
  for (const char c : s)
    pen = static_cast<uint16_t>(pen + drawGlyph(static_cast<uint8_t>(c), pen, row));
  return static_cast<uint16_t>(pen - x);
}

namespace {

// A glyph as the byte offsets of its ink pixels from its top-left corner in a 320-byte-wide
// surface, for glyphs whose end byte is their last: drawing one inside the surface with the
// paper left alone is then one store per ink pixel.
struct GlyphInk {
  bool simple = false;  // the glyph ends at its last byte, as every glyph of this font does
  uint8_t advance = 0;
  uint8_t count = 0;
  std::array<uint16_t, 7 * 7> offsets{};
};

const std::array<GlyphInk, 256>& glyphInks() {
  static const std::array<GlyphInk, 256> table = [] {
    std::array<GlyphInk, 256> t{};
    for (int c = 0; c < 256; ++c) {
      const uint8_t* at = builtinFont.data() + glyphBytes * c;
      GlyphInk& g = t[c];
      if (at[glyphBytes - 1] < 0x80) continue;
      g.simple = true;
      for (int row = 0; row < glyphBytes - 1; ++row) {
        const uint8_t b = at[row];
        if (row > 0 && b >= 0x80) {
          g.advance = b & 0x7F;
          break;
        }
        // Bits below the row's highest set one are the row's pixels; the highest is its marker.
        const int width = std::bit_width(b) - 1;
        for (int k = 0; k < width; ++k)
          if (b >> k & 1) g.offsets[g.count++] = static_cast<uint16_t>(row * frameWidth + k);
        if (row + 1 == glyphBytes - 1) g.advance = at[glyphBytes - 1] & 0x7F;
      }
    }
    return t;
  }();
  return table;
}

// Each glyph's ink offsets shifted to the four places of a ring and merged, no offset twice:
// where the four drawings of a glyph overlap, their pixels are the same pixels in the same
// colour, so the union is what they leave.
struct RingInk {
  uint16_t count = 0;
  std::array<int16_t, 4 * 7 * 7> offsets{};
};

using RingInks = std::array<RingInk, 256>;

RingInks makeRingInks(std::array<int, 4> shifts) {
  RingInks t{};
  for (int c = 0; c < 256; ++c) {
    const GlyphInk& g = glyphInks()[c];
    RingInk& r = t[c];
    for (int shift : shifts) {
      for (int i = 0; i < g.count; ++i) {
        const auto at = static_cast<int16_t>(g.offsets[i] + shift);
        bool seen = false;
        for (int j = 0; j < r.count && !seen; ++j) seen = r.offsets[j] == at;
        if (!seen) r.offsets[r.count++] = at;
      }
    }
  }
  return t;
}

const RingInks& ringInks(Text::Ring ring) {
  static const RingInks diagonal =
      makeRingInks({-frameWidth - 1, -frameWidth + 1, frameWidth - 1, frameWidth + 1});
  static const RingInks side = makeRingInks({-1, 1, -frameWidth, frameWidth});
  return ring == Text::Ring::diagonal ? diagonal : side;
}

}  // namespace

void Text::drawRing(int16_t x, int16_t y, std::string_view s, Ring ring) {
  // Every one of the four drawings takes the whole-glyph path of drawGlyph when: paper is left
  // alone, every glyph is a simple one, the rows y - 1 to y + 1 are not folded by the row's
  // mod 256, no glyph starts left of column 0 at x - 1, and the last glyph's box one row
  // down and one column right still ends inside the surface. Their stores are then the
  // glyphs' ink offsets from 320y + pen, shifted by the ring's four offsets.
  bool whole = textPaper == 255 && y >= 1 && y + 1 <= 255 && x >= 1;
  long pen = x;
  for (size_t i = 0; whole && i < s.size(); ++i) {
    const GlyphInk& g = glyphInks()[static_cast<uint8_t>(s[i])];
    whole = g.simple && pen + 1 <= INT16_MAX &&
            (y + 1L) * frameWidth + pen + 1 + (glyphBytes - 1) * frameWidth + 8 <= frameBytes;
    pen += g.advance;
  }
  if (!whole) {
    static constexpr int diagonal[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    static constexpr int side[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (const auto& d : ring == Ring::diagonal ? diagonal : side)
      drawText(static_cast<uint16_t>(x + d[0]), static_cast<uint16_t>(y + d[1]), s);
    return;
  }
  const RingInks& inks = ringInks(ring);
  uint8_t* const row = textSurface + static_cast<long>(y) * frameWidth;
  pen = x;
  for (const char ch : s) {
    const auto c = static_cast<uint8_t>(ch);
    const RingInk& r = inks[c];
    uint8_t* p = row + pen;
    for (int k = 0; k < r.count; ++k) p[r.offsets[k]] = textInk;
    pen += glyphInks()[c].advance;
  }
}

uint8_t Text::drawGlyph(uint8_t c, uint16_t px, uint16_t py) {
  const uint8_t* at = builtinFont.data() + glyphBytes * c;
  const uint8_t* const fontEnd = builtinFont.data() + builtinFont.size();
  const int column = static_cast<int16_t>(px);
  // The labels' case: paper left alone and the glyph's whole box inside the surface, so that
  // only its ink pixels are visited and none needs a check of its own. Every other glyph takes
  // the row-by-row path below, which clips.
  const GlyphInk& ink = glyphInks()[c];
  const long start = static_cast<long>(py) * frameWidth + column;
  if (ink.simple && textPaper == 255 && column >= 0 &&
      start + (glyphBytes - 1) * frameWidth + 8 <= frameBytes) {
    uint8_t* p = textSurface + start;
    for (int i = 0; i < ink.count; ++i) p[ink.offsets[i]] = textInk;
    return ink.advance;
  }
  // The first byte is a row whatever its value; the glyph ends at the next byte of 80h or
  // more, which in this font is always byte 7.
  uint8_t b = *at;
  for (int line = py;; ++line) {
    drawRow(b, std::bit_width(b) - 1, column, line);
    if (++at == fontEnd) return 0;
    b = *at;
    if (b >= 0x80) return b & 0x7F;
  }
}

void Text::drawRow(uint8_t rowByte, int width, int column, int line) {
  if (width <= 0) return;  // a row byte of 0 has no marker and draws nothing
  const long start = static_cast<long>(line) * frameWidth + column;
  if (column >= 0 && start + width <= frameBytes) {
    // The whole row is inside the surface, which is what every label of the game is.
    uint8_t* p = textSurface + start;
    if (textPaper == 255) {
      // Labels leave paper alone: only the ink bits need visiting.
      for (unsigned ink = rowByte & ((1u << width) - 1); ink != 0; ink &= ink - 1) {
        p[std::countr_zero(ink)] = textInk;
      }
      return;
    }
    for (int k = 0; k < width; ++k) p[k] = (rowByte >> k & 1) ? textInk : textPaper;
    return;
  }
  for (int k = 0; k < width; ++k) {
    if (column + k < 0) continue;  // left of the frame
    const long at = start + k;
    if (at >= frameBytes) return;  // past the surface's last byte
    if (rowByte >> k & 1) {
      textSurface[at] = textInk;
    } else if (textPaper != 255) {
      textSurface[at] = textPaper;
    }
  }
}

uint16_t Text::textWidth(std::string_view s) const {
  uint16_t width = 0;
  for (const char c : s)
    width = static_cast<uint16_t>(width +
                                  (builtinFont[glyphBytes * static_cast<uint8_t>(c) + 7] & 0x7F));
  return width;
}

}  // namespace graphics
