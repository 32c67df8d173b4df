// The text renderer on a 64000-byte surface of its own.
#include "graphics/text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "hosts/headless/headless_host.h"
#include "platform/machine.h"

namespace graphics {
namespace {

using namespace std::literals;

constexpr uint8_t background = 77;

class TextTest : public ::testing::Test {
 protected:
  // Allocated exactly 64000 bytes, so that AddressSanitizer sees any write beyond it.
  TextTest() : surface(64000, background), expected(surface) {
    text.textSurface = surface.data();
    text.textInk = 15;
    text.textPaper = 255;
  }

  void set(int x, int y, uint8_t colour) { expected.at(320 * y + x) = colour; }

  // The cell of "A" drawn at (x, y): 6 x 7 pixels, ink where the letter is, else paper
  // (skipped for paper 255), at surface offsets 320y + x on, as the surface is one line.
  void expectA(int x, int y, uint8_t ink, uint8_t paper) {
    for (int r = 0; r < 7; ++r) {
      for (int k = 0; k < 6; ++k) {
        const int at = 320 * (y + r) + x + k;
        if (at >= 64000) continue;
        if (inkOfA(k, r)) {
          expected.at(at) = ink;
        } else if (paper != 255) {
          expected.at(at) = paper;
        }
      }
    }
  }

  // The strokes of "A", spelled out pixel by pixel rather than read from the font.
  static bool inkOfA(int k, int r) {
    switch (r) {
      case 0:
        return k >= 1 && k <= 3;
      case 3:
        return k <= 4;
      default:
        return k == 0 || k == 4;
    }
  }

  // Where the surface first differs from what was expected, or "" when it does not.
  std::string difference() const {
    for (int i = 0; i < 64000; ++i) {
      if (surface[i] != expected[i]) {
        return "pixel (" + std::to_string(i % 320) + ", " + std::to_string(i / 320) + ") is " +
               std::to_string(surface[i]) + ", expected " + std::to_string(expected[i]);
      }
    }
    return "";
  }

  std::vector<uint8_t> surface;
  std::vector<uint8_t> expected;
  hosts::HeadlessHost host;
  platform::Machine machine{host};
  Text text{machine.vga().memory()};
};

TEST_F(TextTest, GlyphAInkAndPaper) {
  struct Case {
    uint8_t ink, paper;
  };
  for (const Case c : {Case{15, 255}, Case{15, 0}, Case{255, 3}}) {
    SCOPED_TRACE(std::to_string(c.ink) + " on " + std::to_string(c.paper));
    std::fill(surface.begin(), surface.end(), background);
    expected = surface;
    text.textInk = c.ink;
    text.textPaper = c.paper;
    EXPECT_EQ(text.drawText(10, 20, "A"sv), 6);
    expectA(10, 20, c.ink, c.paper);
    EXPECT_EQ(difference(), "");
  }
}

TEST_F(TextTest, WidthsOfTheGameTexts) {
  struct Case {
    const char* s;
    uint16_t width;
  };
  for (const Case c : {Case{"The Hero", 47}, Case{"Gandalf", 39}, Case{"Twin", 22},
                       Case{"I'm to old for this job !", 135}, Case{"", 0}}) {
    SCOPED_TRACE(c.s);
    EXPECT_EQ(text.textWidth(std::string_view(c.s)), c.width);
    EXPECT_EQ(text.drawText(5, 40, std::string_view(c.s)), c.width);
  }
  EXPECT_EQ(difference().empty(), false);  // the texts were drawn
}

TEST_F(TextTest, EmptyStringDrawsNothing) {
  text.textPaper = 0;
  EXPECT_EQ(text.drawText(10, 20, ""sv), 0);
  EXPECT_EQ(difference(), "");
}

TEST_F(TextTest, GlyphsFollowOneAnotherAtTheirAdvances) {
  // "IA": the I is 4 wide, so the A starts 4 columns on.
  EXPECT_EQ(text.drawText(10, 20, "IA"sv), 10);
  for (int r = 0; r < 7; ++r) set(11, 20 + r, 15);
  for (int k = 0; k < 3; ++k) set(10 + k, 20, 15), set(10 + k, 26, 15);
  expectA(14, 20, 15, 255);
  EXPECT_EQ(difference(), "");
}

TEST_F(TextTest, Code0PaintsOnePaperColumnAndDoesNotMove) {
  core::ShortString s("A");
  s.push_back(0);
  for (const uint8_t paper : {uint8_t{0}, uint8_t{255}}) {
    SCOPED_TRACE(static_cast<int>(paper));
    std::fill(surface.begin(), surface.end(), background);
    expected = surface;
    text.textPaper = paper;
    EXPECT_EQ(text.drawText(10, 20, s), 6);
    expectA(10, 20, 15, paper);
    if (paper != 255) {
      for (int r = 0; r < 7; ++r) set(16, 20 + r, paper);
    }
    EXPECT_EQ(difference(), "");
  }
  // Between two glyphs the next one is drawn over that column.
  core::ShortString between("A");
  between.push_back(0);
  between.push_back('A');
  EXPECT_EQ(text.drawText(10, 100, between), 12);
  expectA(10, 100, 15, 255);
  expectA(16, 100, 15, 255);
  EXPECT_EQ(difference(), "");
}

TEST_F(TextTest, OnlyTheLow8BitsOfYCount) {
  EXPECT_EQ(text.drawText(10, 256, "A"sv), 6);
  EXPECT_EQ(text.drawText(100, 256 + 20, "A"sv), 6);
  expectA(10, 0, 15, 255);
  expectA(100, 20, 15, 255);
  EXPECT_EQ(difference(), "");
}

TEST_F(TextTest, AGlyphAcrossTheRightEdgeGoesOnInTheNextRow) {
  text.textPaper = 0;
  text.drawText(317, 20, "A"sv);
  // Columns 317 to 319 of rows 20 to 26, then columns 0 to 2 of rows 21 to 27.
  for (int r = 0; r < 7; ++r) {
    for (int k = 0; k < 6; ++k)
      set((317 + k) % 320, 20 + r + (317 + k) / 320, inkOfA(k, r) ? 15 : 0);
  }
  EXPECT_EQ(difference(), "");
}

TEST_F(TextTest, NothingIsWrittenPastTheSurfacesEnd) {
  text.textPaper = 0;
  struct Case {
    uint16_t x, y;
  };
  // The bottom rows, the last byte (its glyph would wrap past the end), below the surface.
  for (const Case c :
       {Case{100, 196}, Case{318, 193}, Case{319, 199}, Case{100, 230}, Case{0, 255}}) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
    std::fill(surface.begin(), surface.end(), background);
    expected = surface;
    EXPECT_EQ(text.drawText(c.x, c.y, "A"sv), 6);
    expectA(c.x, c.y, 15, 0);
    EXPECT_EQ(difference(), "");
  }
}

TEST_F(TextTest, ALabelLeftOfTheFrameIsCutAtColumn0) {
  // x = -3 as a 16-bit value: the first A's three left columns are cut (on row 0 they would
  // fall before the surface), and the pen comes round to column 3.
  text.textPaper = 0;
  EXPECT_EQ(text.drawText(static_cast<uint16_t>(-3), 0, "AA"sv), 12);
  for (int r = 0; r < 7; ++r) {
    for (int k = 3; k < 6; ++k) set(k - 3, r, inkOfA(k, r) ? 15 : 0);
  }
  expectA(3, 0, 15, 0);
  EXPECT_EQ(difference(), "");
  // Lower down, the cut columns do not come out at the end of the row above either.
  EXPECT_EQ(text.drawText(static_cast<uint16_t>(-3), 100, "A"sv), 6);
  for (int r = 0; r < 7; ++r) {
    for (int k = 3; k < 6; ++k) set(k - 3, 100 + r, inkOfA(k, r) ? 15 : 0);
  }
  EXPECT_EQ(difference(), "");
}

TEST(TextRing, LeavesWhatItsFourDrawingsLeaveWherePlaced) {
  // Each ring against its four drawText calls, on surfaces of exactly 64000 bytes with a
  // pattern under them, at places inside the frame and at every edge where the shortcut must
  // give way: rows folded by the mod 256, columns left of 0, a glyph across the right edge,
  // the surface's end, a pen near the top of the 16-bit range, and paper that is drawn.
  const std::vector<int16_t> xs = {-8, -1, 0, 1, 2, 157, 310, 314, 318, 319, 32000, 32766};
  const std::vector<int16_t> ys = {-1, 0, 1, 2, 100, 189, 190, 191, 192, 193, 199, 254, 255, 256};
  std::string every;
  for (int c = 1; c < 256; c += 17) every += static_cast<char>(c);
  const std::vector<std::string> texts = {"", "A", "Hello, world!", "mm", every};
  std::vector<uint8_t> pattern(64000);
  for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<uint8_t>(i * 7 + i / 320);
  std::vector<uint8_t> ringed(pattern.size());
  std::vector<uint8_t> drawn(pattern.size());
  Text a(ringed.data());
  Text b(drawn.data());
  for (const uint8_t paper : {255, 3})
    for (const Text::Ring ring : {Text::Ring::diagonal, Text::Ring::side}) {
      const bool diagonal = ring == Text::Ring::diagonal;
      const int shifts[2][4][2] = {{{-1, 0}, {1, 0}, {0, -1}, {0, 1}},
                                   {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}}};
      for (const std::string& t : texts) {
        const core::ShortString s(t);
        for (const int16_t x : xs) {
          for (const int16_t y : ys) {
            ringed = pattern;
            drawn = pattern;
            a.textInk = b.textInk = 200;
            a.textPaper = b.textPaper = paper;
            a.drawRing(x, y, s, ring);
            for (const auto& d : shifts[diagonal])
              b.drawText(static_cast<uint16_t>(x + d[0]), static_cast<uint16_t>(y + d[1]), s);
            ASSERT_EQ(ringed, drawn) << (diagonal ? "diagonal" : "side") << " ring of \"" << t
                                     << "\" at (" << x << ", " << y << ")";
          }
        }
      }
    }
}

}  // namespace
}  // namespace graphics
