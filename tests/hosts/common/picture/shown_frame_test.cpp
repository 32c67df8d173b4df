// Video memory as every host shows it: the colours widened as the DAC shows them, taken again
// only when the DAC or the mode changes.
#include "hosts/common/picture/shown_frame.h"

#include <gtest/gtest.h>

namespace hosts {
namespace {

void setColour(platform::Vga& vga, uint8_t index, uint8_t r, uint8_t g, uint8_t b) {
  vga.writeDacIndex(index);
  vga.writeDacData(r);
  vga.writeDacData(g);
  vga.writeDacData(b);
}

TEST(ShownFrame, WidensTheDacAndTellsWhenTheColoursOrTheModeChange) {
  platform::Vga vga;
  ShownFrame shown;
  EXPECT_TRUE(shown.update(vga));  // the first look
  EXPECT_FALSE(shown.graphics());
  EXPECT_FALSE(shown.update(vga));
  vga.setMode(platform::Vga::graphicsMode);
  EXPECT_TRUE(shown.update(vga));
  EXPECT_TRUE(shown.graphics());
  struct Case {
    uint8_t six;  // a 6-bit DAC value
    uint8_t eight;
  };
  const Case cases[] = {{0, 0}, {1, 4}, {15, 60}, {16, 65}, {32, 130}, {62, 251}, {63, 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.six});
    setColour(vga, 200, c.six, 63 - c.six, c.six);
    EXPECT_TRUE(shown.update(vga));
    EXPECT_EQ(shown.colours()[200],
              (Colour{c.eight, static_cast<uint8_t>(255 - c.eight), c.eight}));
    EXPECT_FALSE(shown.update(vga));  // nothing new until the DAC changes again
  }
  vga.memory()[0] = 7;  // the pixels are the host's business
  EXPECT_FALSE(shown.update(vga));
  vga.setMode(platform::Vga::textMode);
  EXPECT_TRUE(shown.update(vga));
  EXPECT_FALSE(shown.graphics());
}

}  // namespace
}  // namespace hosts
