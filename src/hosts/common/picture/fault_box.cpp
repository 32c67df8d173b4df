// The fault box and its tiny font.
#include "hosts/common/picture/fault_box.h"

#include <algorithm>
#include <array>

namespace hosts {
namespace {

// Draws lines of text as a box in the top left corner of a pixel buffer, in a built-in font of 3
// by 5 pixels. drawFaultBox sizes the box from the longest line and the number of lines, cuts it
// to the target, fills it with the paper colour and paints each set glyph bit as a square of
// `scale` pixels a side. All drawing goes through one helper that clips to the box, so a glyph at
// the edge is drawn in part.
constexpr int glyphWidth = 3;
constexpr int glyphHeight = 5;
constexpr int advance = glyphWidth + 1;
constexpr int lineHeight = glyphHeight + 2;
constexpr int margin = 2;

// ' ' to '`', then '{' to '~': five rows each, bit 2 the leftmost pixel.
using Glyph = std::array<uint8_t, glyphHeight>;
constexpr std::array<Glyph, 65> lowGlyphs{{
    {0, 0, 0, 0, 0}, {2, 2, 2, 0, 2}, {5, 5, 0, 0, 0}, {5, 7, 5, 7, 5}, {3, 6, 2, 3, 6},
    {5, 1, 2, 4, 5}, {2, 5, 2, 5, 3}, {2, 2, 0, 0, 0}, {1, 2, 2, 2, 1}, {4, 2, 2, 2, 4},
    {0, 5, 2, 5, 0}, {0, 2, 7, 2, 0}, {0, 0, 0, 2, 4}, {0, 0, 7, 0, 0}, {0, 0, 0, 0, 2},
    {1, 1, 2, 4, 4}, {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 3, 1, 7},
    {5, 5, 7, 1, 1}, {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7},
    {7, 5, 7, 1, 7}, {0, 2, 0, 2, 0}, {0, 2, 0, 2, 4}, {1, 2, 4, 2, 1}, {0, 7, 0, 7, 0},
    {4, 2, 1, 2, 4}, {7, 1, 3, 0, 2}, {7, 5, 7, 4, 7}, {2, 5, 7, 5, 5}, {6, 5, 6, 5, 6},
    {3, 4, 4, 4, 3}, {6, 5, 5, 5, 6}, {7, 4, 6, 4, 7}, {7, 4, 6, 4, 4}, {3, 4, 5, 5, 3},
    {5, 5, 7, 5, 5}, {7, 2, 2, 2, 7}, {1, 1, 1, 5, 2}, {5, 5, 6, 5, 5}, {4, 4, 4, 4, 7},
    {5, 7, 7, 5, 5}, {6, 5, 5, 5, 5}, {2, 5, 5, 5, 2}, {6, 5, 6, 4, 4}, {2, 5, 5, 6, 3},
    {6, 5, 6, 5, 5}, {3, 4, 2, 1, 6}, {7, 2, 2, 2, 2}, {5, 5, 5, 5, 7}, {5, 5, 5, 5, 2},
    {5, 5, 7, 7, 5}, {5, 5, 2, 5, 5}, {5, 5, 2, 2, 2}, {7, 1, 2, 4, 7}, {6, 4, 4, 4, 6},
    {4, 4, 2, 1, 1}, {3, 1, 1, 1, 3}, {2, 5, 0, 0, 0}, {0, 0, 0, 0, 7}, {4, 2, 0, 0, 0},
}};
constexpr std::array<Glyph, 4> highGlyphs{
    {{3, 2, 6, 2, 3}, {2, 2, 2, 2, 2}, {6, 2, 3, 2, 6}, {0, 3, 6, 0, 0}}};

// Small letters borrow the capitals' glyphs, which is why the tables skip them. Any other byte
// becomes a question mark, so a two-byte UTF-8 character shows as two.
const Glyph& glyphOf(unsigned char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
  if (c >= ' ' && c <= '`') return lowGlyphs[c - ' '];
  if (c >= '{' && c <= '~') return highGlyphs[c - '{'];
  return lowGlyphs['?' - ' '];
}

}  // namespace

BoxSize drawFaultBox(const PixelTarget& target, const std::vector<std::string>& lines, int scale,
                     uint32_t ink, uint32_t paper) {
  if (lines.empty() || scale < 1 || target.width <= 0 || target.height <= 0) return {};
  std::size_t longest = 0;
  for (const std::string& line : lines) longest = std::max(longest, line.size());
  // In font pixels, then cut to the target.
  const long wide = static_cast<long>(longest) * advance + 2 * margin - 1;
  // The gap below the last line is taken off again: one line is 7 + 4 - 2 = 9 high, two are 16.
  const long high = static_cast<long>(lines.size()) * lineHeight + 2 * margin - 2;
  // The minimum is taken as long, so the size is cut before it is narrowed to int.
  const BoxSize box{static_cast<int>(std::min<long>(wide * scale, target.width)),
                    static_cast<int>(std::min<long>(high * scale, target.height))};
  // `pitch` steps in elements of `pixels`, not in bytes.
  const auto fill = [&](int x0, int y0, int w, int h, uint32_t colour) {
    const int x1 = std::min(x0 + w, box.width);
    const int y1 = std::min(y0 + h, box.height);
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) target.pixels[static_cast<long>(y) * target.pitch + x] = colour;
  };
  fill(0, 0, box.width, box.height, paper);
  for (std::size_t row = 0; row < lines.size(); ++row) {
    const long top = (margin + static_cast<long>(row) * lineHeight) * scale;
    // Later lines lie lower still, so drawing can stop; it also keeps `top` small enough for the
    // cast to int below.
    if (top >= box.height) break;
    const std::string& line = lines[row];
    for (std::size_t col = 0; col < line.size(); ++col) {
      const long left = (margin + static_cast<long>(col) * advance) * scale;
      if (left >= box.width) break;
      const Glyph& glyph = glyphOf(static_cast<unsigned char>(line[col]));
      // The mask runs from bit 2 to bit 0, left to right: a row of 5, binary 101, lights the outer
      // two pixels.
      for (int gy = 0; gy < glyphHeight; ++gy)
        for (int gx = 0; gx < glyphWidth; ++gx)
          if (glyph[gy] & (4 >> gx))
            fill(static_cast<int>(left) + gx * scale, static_cast<int>(top) + gy * scale, scale,
                 scale, ink);
    }
  }
  return box;
}

}  // namespace hosts
