// Video memory to the canvas's 32-bit picture.
#include "hosts/web/page_frame.h"

#include <gtest/gtest.h>

#include <array>

#include "platform/vga.h"

namespace hosts {
namespace {

// Rows are 320 pixels of four bytes with no padding, so (319, 199) starts at byte 4 * 63999 =
// 255996. Nothing checks the range: x must stay in 0 to 319 and y in 0 to 199.
std::array<uint8_t, 4> pixelAt(const PageFrame& frame, int x, int y) {
  const uint8_t* p = frame.rgba() + 4 * (y * 320 + x);
  return {p[0], p[1], p[2], p[3]};
}

// The index goes first, then red, green and blue in that order, each as a 6-bit level from 0 to
// 63.
void setDac(platform::Vga& vga, uint8_t entry, uint8_t r, uint8_t g, uint8_t b) {
  vga.writeDacIndex(entry);
  vga.writeDacData(r);
  vga.writeDacData(g);
  vga.writeDacData(b);
}

TEST(PageFrame, PixelsAreTheirDacColoursWidenedAsEveryHostWidensThem) {
  platform::Vga vga;
  vga.setMode(0x13);
  setDac(vga, 7, 63, 32, 1);
  setDac(vga, 200, 0, 16, 42);
  vga.memory()[0] = 7;
  vga.memory()[319] = 200;
  vga.memory()[199 * 320 + 5] = 7;
  PageFrame frame;
  ASSERT_TRUE(frame.update(vga));
  // Widening repeats the top two of the six bits at the bottom: 63 gives 252 + 3 = 255, 32 gives
  // 128 + 2 = 130, and 1 gives 4 + 0.
  EXPECT_EQ(pixelAt(frame, 0, 0), (std::array<uint8_t, 4>{255, 130, 4, 255}));
  EXPECT_EQ(pixelAt(frame, 319, 0), (std::array<uint8_t, 4>{0, 65, 170, 255}));
  EXPECT_EQ(pixelAt(frame, 5, 199), pixelAt(frame, 0, 0));
  const uint8_t* dac = vga.dac().data();
  EXPECT_EQ(pixelAt(frame, 1, 0),
            (std::array<uint8_t, 4>{platform::widenDac(dac[0]), platform::widenDac(dac[1]),
                                    platform::widenDac(dac[2]), 255}));
}

TEST(PageFrame, ChangesOnlyWhenMemoryTheDacOrTheModeDoes) {
  platform::Vga vga;
  vga.setMode(0x13);
  PageFrame frame;
  EXPECT_TRUE(frame.update(vga));
  EXPECT_FALSE(frame.update(vga));
  vga.memory()[64000 - 1] = 9;
  EXPECT_TRUE(frame.update(vga));
  EXPECT_FALSE(frame.update(vga));
  // Beyond the 64000 bytes mode 13h shows.
  vga.memory()[64000] = 9;
  EXPECT_FALSE(frame.update(vga));
  // The last visible pixel still holds index 9, so recolouring that entry alone has to count as a
  // change.
  setDac(vga, 9, 1, 2, 3);
  EXPECT_TRUE(frame.update(vga));
  EXPECT_EQ(pixelAt(frame, 319, 199), (std::array<uint8_t, 4>{4, 8, 12, 255}));
  // Text mode shows black, once.
  vga.setMode(0x03);
  EXPECT_TRUE(frame.update(vga));
  EXPECT_EQ(pixelAt(frame, 319, 199), (std::array<uint8_t, 4>{0, 0, 0, 255}));
  EXPECT_FALSE(frame.update(vga));
}

}  // namespace
}  // namespace hosts
