// Placing the frame in the window.
#include "hosts/sdl/viewport.h"

#include <gtest/gtest.h>

namespace hosts {
namespace {

TEST(FrameViewport, LargestWholeMultipleCentred) {
  struct Case {
    int width, height;
    bool aspect;
    Rect expected;
  };
  const Case cases[] = {
      {640, 480, true, {0, 0, 640, 480}},
      {1000, 800, true, {20, 40, 960, 720}},    // 3 x 320 x 240
      {1000, 800, false, {20, 100, 960, 600}},  // 3 x 320 x 200
      {1920, 1080, true, {320, 60, 1280, 960}},
      {1920, 1080, false, {160, 40, 1600, 1000}},  // 5 x 320 x 200
      {639, 479, true, {159, 119, 320, 240}},      // never a fraction of a multiple
      {320, 1000, true, {0, 380, 320, 240}},
      // Smaller than one: shrunk in proportion.
      {160, 500, true, {0, 190, 160, 120}},
      {400, 120, true, {120, 0, 160, 120}},
      {200, 100, false, {20, 0, 160, 100}},
      {0, 0, true, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.width << " x " << c.height << (c.aspect ? " 4:3" : " square"));
    const Rect r = frameViewport(c.width, c.height, c.aspect);
    EXPECT_EQ(r, c.expected) << r.x << "," << r.y << " " << r.w << "x" << r.h;
  }
}

TEST(FittingScale, WindowThatFitsTheDesktop) {
  EXPECT_EQ(fittingScale(1152, 921, true), 3);
  EXPECT_EQ(fittingScale(1152, 921, false), 3);
  EXPECT_EQ(fittingScale(1728, 972, true), 4);
  EXPECT_EQ(fittingScale(100, 100, true), 1);
}

}  // namespace
}  // namespace hosts
