// The box of faults the window draws over its picture: its font, and that it stays inside
// whatever it is drawn into.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/common/picture/fault_box.h"

namespace hosts {
namespace {

constexpr uint32_t ink = 1, paper = 2, untouched = 0xDEADBEEF;

// The target with a frame of untouched pixels around it, `pitch` wider than it.
struct Canvas {
  Canvas(int width, int height, int spare)
      : width(width),
        height(height),
        pitch(width + spare),
        pixels((height + 2) * pitch + 2, untouched) {}
  PixelTarget target() {
    return {.pixels = pixels.data() + pitch + 1, .pitch = pitch, .width = width, .height = height};
  }
  uint32_t at(int x, int y) const { return pixels[(y + 1) * pitch + 1 + x]; }
  int width, height, pitch;
  std::vector<uint32_t> pixels;
};

TEST(FaultBox, DrawsEachLineInTheHostsFontOnItsPaper) {
  Canvas canvas(64, 32, 3);
  const BoxSize box = drawFaultBox(canvas.target(), {"Ab", "1"}, 1, ink, paper);
  // Two glyphs of three, a column between, a margin of two about: 2 + 4 + 3 + 2.
  EXPECT_EQ(box.width, 11);
  EXPECT_EQ(box.height, 2 * 7 + 2);
  // 'A' at (2, 2): .#. #.# ### #.# #.#; 'b' drawn as 'B' beside it; '1' on the next line.
  const std::vector<std::string> rows{"...........", "...........", "...#..##...", "..#.#.#.#..",
                                      "..###.##...", "..#.#.#.#..", "..#.#.##...", "...........",
                                      "...........", "...#.......", "..##.......", "...#.......",
                                      "...#.......", "..###......", "...........", "..........."};
  for (int y = 0; y < box.height; ++y) {
    std::string drawn;
    for (int x = 0; x < box.width; ++x) drawn += canvas.at(x, y) == ink ? '#' : '.';
    EXPECT_EQ(drawn, rows[y]) << "row " << y;
  }
  EXPECT_EQ(canvas.at(box.width, 0), untouched);
  EXPECT_EQ(canvas.at(0, box.height), untouched);
}

TEST(FaultBox, IsCutToATargetTooSmallAndDrawsNothingForNoLines) {
  struct Case {
    int width, height, scale;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases{
      {20, 6, 3, {std::string(200, 'W'), "x", "y", "z"}},
      {1, 1, 1, {"\x01\xff\t~"}},
      {7, 100, 4, {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n"}},
  };
  for (const Case& c : cases) {
    Canvas canvas(c.width, c.height, 5);
    const BoxSize box = drawFaultBox(canvas.target(), c.lines, c.scale, ink, paper);
    EXPECT_LE(box.width, c.width);
    EXPECT_LE(box.height, c.height);
    // Inside the target every pixel is the box's; the frame around it is never written.
    for (int y = -1; y <= c.height; ++y)
      for (int x = -1; x < canvas.pitch - 1; ++x) {
        const bool inBox = x >= 0 && y >= 0 && x < box.width && y < box.height;
        const uint32_t p = canvas.pixels[(y + 1) * canvas.pitch + 1 + x];
        if (inBox) {
          ASSERT_TRUE(p == ink || p == paper)
              << c.width << "x" << c.height << " at " << x << "," << y;
        } else {
          ASSERT_EQ(p, untouched) << c.width << "x" << c.height << " at " << x << "," << y;
        }
      }
  }
  Canvas canvas(10, 10, 0);
  EXPECT_EQ(drawFaultBox(canvas.target(), {}, 1, ink, paper).width, 0);
  EXPECT_EQ(canvas.at(0, 0), untouched);
}

}  // namespace
}  // namespace hosts
