// The built-in palette, the DAC load sequence and the frame copies.
#include "graphics/video.h"

#include <gtest/gtest.h>

#include <cstring>

#include "graphics/builtin_palette.h"
#include "hosts/headless/headless_host.h"
#include "platform/machine.h"

namespace graphics {
namespace {

struct Entry {
  int index;
  uint8_t r, g, b;
};

// Each palette colour takes three consecutive bytes, red, green, blue, so entry 15 starts at byte
// 45.
TEST(BuiltinPalette, TellingEntries) {
  const Entry entries[] = {
      {0, 0, 0, 0},      {1, 0, 0, 42},    {6, 42, 21, 0},    {8, 21, 21, 21}, {15, 63, 63, 63},
      {16, 0, 0, 0},     {23, 24, 24, 24}, {31, 63, 63, 63},  {32, 7, 0, 0},   {39, 56, 0, 0},
      {40, 56, 6, 6},    {47, 56, 48, 48}, {48, 5, 3, 1},     {55, 40, 24, 8}, {56, 40, 24, 10},
      {63, 40, 24, 24},  {72, 56, 41, 20}, {143, 48, 56, 48}, {183, 0, 0, 56}, {240, 7, 2, 5},
      {255, 56, 48, 48},
  };
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.index);
    EXPECT_EQ(builtinPalette[3 * e.index], e.r);
    EXPECT_EQ(builtinPalette[3 * e.index + 1], e.g);
    EXPECT_EQ(builtinPalette[3 * e.index + 2], e.b);
  }
  // The DAC takes 6 bits a component, hence the limit of 63.
  for (uint8_t v : builtinPalette) ASSERT_LE(v, 63);
}

// Red and green stay at 40 and 24 while blue climbs by 2 from 10 at entry 56 to 24 at entry 63.
TEST(BuiltinPalette, BrownRampRaisesOnlyBlueInItsSecondHalf) {
  for (int j = 0; j < 8; ++j) {
    SCOPED_TRACE(j);
    EXPECT_EQ(builtinPalette[3 * (56 + j)], 40);
    EXPECT_EQ(builtinPalette[3 * (56 + j) + 1], 24);
    EXPECT_EQ(builtinPalette[3 * (56 + j) + 2], 8 + 2 * (j + 1));
  }
}

class VideoTest : public ::testing::Test {
 protected:
  VideoTest() {
    video.backgroundBuffer = machine.runtime().allocate(frameBytes, {});
    video.backBuffer = machine.runtime().allocate(frameBytes, {});
  }
  // Declaration order matters: members are built top to bottom, the machine from the host and the
  // video from the machine, all before the constructor body allocates the two buffers.
  hosts::HeadlessHost host;
  platform::Machine machine{host};
  Video video{machine};
};

TEST_F(VideoTest, EnterGraphicsModeSetsMode13ThenLoadsTheLevelPaletteThroughTheDac) {
  // Values stay within 0 to 60, so they fit the DAC's 6 bits and read back unchanged.
  for (int i = 0; i < 768; ++i) video.levelPalette[i] = static_cast<uint8_t>(i % 61);
  std::vector<std::string> trace;
  machine.setTrace(&trace);
  video.enterGraphicsMode();
  // One mode set, one write of the start index, then 256 colours of three bytes each. The
  // assertion stops the test before the fixed indices below could run past a shorter trace.
  ASSERT_EQ(trace.size(), 2u + 768u);
  EXPECT_EQ(trace[0], "int10 0013");
  EXPECT_EQ(trace[1], "out 3C8 00");
  EXPECT_EQ(trace[2], "out 3C9 00");
  EXPECT_EQ(trace[769], "out 3C9 23");  // the last byte, 767 % 61
  EXPECT_EQ(std::vector<uint8_t>(machine.vga().dac().begin(), machine.vga().dac().end()),
            std::vector<uint8_t>(video.levelPalette.begin(), video.levelPalette.end()));
  video.setBuiltinPalette();
  EXPECT_EQ(machine.vga().dac(), builtinPalette);
}

TEST_F(VideoTest, CopiesMoveWholeFramesBorderIncluded) {
  // Multiplying by 7 makes neighbouring bytes differ, and rows too: 320 * 7 leaves 192 modulo 256,
  // so a copy shifted by a row would show.
  for (int i = 0; i < frameBytes; ++i) video.backgroundBuffer[i] = static_cast<uint8_t>(i * 7);
  // The background holds 35 here, so the comparison passes only if the copy overwrites this byte.
  video.backBuffer[5] = 99;
  video.restoreBackground();
  EXPECT_EQ(std::memcmp(video.backBuffer, video.backgroundBuffer, frameBytes), 0);
  video.backBuffer[63999] = 1;            // bottom-right corner, outside roomView
  video.backBuffer[199 * 320 + 250] = 2;  // right border
  video.presentFrame();
  EXPECT_EQ(std::memcmp(machine.vga().memory(), video.backBuffer, frameBytes), 0);
  EXPECT_EQ(machine.vga().memory()[64000], 0);  // nothing beyond the frame
}

}  // namespace
}  // namespace graphics
