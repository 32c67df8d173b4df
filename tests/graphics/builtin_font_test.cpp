// The built-in font's table: the format rules the renderer relies on, over all 256 glyphs.
#include "graphics/builtin_font.h"

#include <gtest/gtest.h>

#include <bit>
#include <set>
#include <string_view>

namespace graphics {
namespace {

// Checks the font table's bytes directly, without drawing anything. A row byte holds its pixels
// from bit 0, the leftmost, with a marker bit just above the last one; byte 7 has its top bit set
// and the advance in the low seven. The tests check that format first, then the widths, the blank
// codes and that the remaining glyphs differ.
const uint8_t* glyph(int c) {
  return builtinFont.data() + glyphBytes * c;
}
int advance(int c) {
  return glyph(c)[7] & 0x7F;
}

TEST(BuiltinFontTest, EveryGlyphKeepsTheRowFormat) {
  for (int c = 0; c < glyphCount; ++c) {
    SCOPED_TRACE(c);
    const uint8_t* g = glyph(c);
    ASSERT_GE(g[7], 0x80) << "byte 7 ends the glyph";
    // Code 0 is the exception to the 2 to 6 range: 0x02 is a marker over one paper pixel, and 0x80
    // is an advance of 0.
    if (c == 0) {
      for (int r = 0; r < glyphRows; ++r) EXPECT_EQ(g[r], 0x02) << r;
      EXPECT_EQ(g[7], 0x80);
      continue;
    }
    EXPECT_GE(advance(c), 2);
    EXPECT_LE(advance(c), 6);
    for (int r = 0; r < glyphRows; ++r) {
      // A zero row has no marker, and the shift below would then be by a negative count, so this
      // must stop the test.
      ASSERT_NE(g[r], 0) << r;
      ASSERT_LT(g[r], 0x80) << r;
      // For 0x40 the bit width is 7, so the marker is bit 6 and the row has six pixels.
      const int marker = std::bit_width(g[r]) - 1;
      EXPECT_EQ(marker, advance(c)) << "row " << r << " is as wide as the advance";
      EXPECT_EQ(g[r] >> (marker - 1) & 1, 0) << "row " << r << " ends in paper";
    }
  }
}

TEST(BuiltinFontTest, PrintableAdvancesFollowTheCharacterClasses) {
  constexpr std::string_view three = "[]";
  constexpr std::string_view four = "\"().1:I`ilt{|}";
  constexpr std::string_view five = "!'+,-;<=>^fhjk";
  for (int c = 32; c <= 126; ++c) {
    SCOPED_TRACE(static_cast<char>(c));
    const char ch = static_cast<char>(c);
    const int expected = three.find(ch) != std::string_view::npos  ? 3
                         : four.find(ch) != std::string_view::npos ? 4
                         : five.find(ch) != std::string_view::npos ? 5
                                                                   : 6;
    EXPECT_EQ(advance(c), expected);
  }
}

TEST(BuiltinFontTest, BlankCodesAreSixPaperPixelsWide) {
  for (int c : {8, 10, 13, 32, 255}) {
    SCOPED_TRACE(c);
    for (int r = 0; r < glyphRows; ++r) EXPECT_EQ(glyph(c)[r], 0x40) << r;
    EXPECT_EQ(glyph(c)[7], 0x86);
  }
}

TEST(BuiltinFontTest, EveryOtherGlyphHasInkAndNoTwoAreAlike) {
  // Catches a symbol left blank or pasted twice.
  std::set<uint64_t> seen;
  for (int c = 1; c <= 254; ++c) {
    if (c == 8 || c == 10 || c == 13 || c == 32) continue;
    SCOPED_TRACE(c);
    bool ink = false;
    // The marker is masked off first, since it is set in blank rows too and would count as ink.
    for (int r = 0; r < glyphRows; ++r) ink |= (glyph(c)[r] & ~(1 << advance(c))) != 0;
    EXPECT_TRUE(ink);
    uint64_t bytes = 0;
    for (int i = 0; i < glyphBytes; ++i) bytes = bytes << 8 | glyph(c)[i];
    EXPECT_TRUE(seen.insert(bytes).second);
  }
}

}  // namespace
}  // namespace graphics
