// The 6-bit to 8-bit widening the window, the screenshots and the asset tool share.
#include "core/dac.h"

#include <gtest/gtest.h>

#include "image/png.h"

namespace core {
namespace {

TEST(Dac, WidensSixBitValuesAndIgnoresTheTopTwoBits) {
  struct Case {
    uint8_t dac, shown;
  };
  const Case cases[] = {{0, 0}, {63, 255}, {42, 170}, {21, 85}, {1, 4}, {64 + 21, 85}, {255, 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.dac});
    EXPECT_EQ(widenDac(c.dac), c.shown);
  }
}

TEST(Dac, ScreenshotPalettesWidenTheSameWay) {
  const uint8_t dac[6] = {0, 21, 42, 63, 1, 64 + 21};
  const std::vector<image::Rgb> rgb = image::widenPalette(dac, 2);
  ASSERT_EQ(rgb.size(), 2u);
  for (int i = 0; i < 6; ++i) {
    const image::Rgb& entry = rgb[i / 3];
    const uint8_t got = i % 3 == 0 ? entry.r : i % 3 == 1 ? entry.g : entry.b;
    EXPECT_EQ(got, widenDac(dac[i])) << i;
  }
}

}  // namespace
}  // namespace core
