// The frame as 4:2:0 planes: colours in BT.601's limited range, placed as the window places them.
#include "hosts/common/picture/yuv_frame.h"

#include <gtest/gtest.h>

#include <vector>

namespace hosts {
namespace {

TEST(YuvOf, TheLimitedRangeOfBt601) {
  // BT.601's exact values, rounded; the integer form may be one off.
  struct Case {
    Colour in;
    int y, u, v;
  };
  const Case cases[] = {
      {{0, 0, 0}, 16, 128, 128},      {{255, 255, 255}, 235, 128, 128},
      {{255, 0, 0}, 81, 90, 240},     {{0, 255, 0}, 145, 54, 34},
      {{0, 0, 255}, 41, 240, 110},    {{128, 128, 128}, 126, 128, 128},
      {{252, 84, 84}, 131, 103, 202},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int{c.in.r} << "," << int{c.in.g} << "," << int{c.in.b});
    const Yuv got = yuvOf(c.in);
    EXPECT_NEAR(got.y, c.y, 1);
    EXPECT_NEAR(got.u, c.u, 1);
    EXPECT_NEAR(got.v, c.v, 1);
  }
  // The ends of the range exactly: black and white are no colour, at 16 and 235.
  EXPECT_EQ(yuvOf({0, 0, 0}), (Yuv{16, 128, 128}));
  EXPECT_EQ(yuvOf({255, 255, 255}), (Yuv{235, 128, 128}));
}

// Planes with a guard byte after every row, so that a write past a row's end shows.
struct Planes {
  Planes(int width, int height)
      : w(width),
        h(height),
        cw((width + 1) / 2),
        ch((height + 1) / 2),
        y(static_cast<std::size_t>((w + 1) * h), guard),
        u(static_cast<std::size_t>((cw + 1) * ch), guard),
        v(u) {}
  YuvPlanes planes() { return {y.data(), u.data(), v.data(), w + 1, cw + 1, cw + 1}; }
  uint8_t luma(int x, int row) const { return y[static_cast<std::size_t>(row * (w + 1) + x)]; }
  uint8_t chromaU(int x, int row) const { return u[static_cast<std::size_t>(row * (cw + 1) + x)]; }
  uint8_t chromaV(int x, int row) const { return v[static_cast<std::size_t>(row * (cw + 1) + x)]; }
  bool guardsKept() const {
    for (int row = 0; row < h; ++row)
      if (y[static_cast<std::size_t>(row * (w + 1) + w)] != guard) return false;
    for (int row = 0; row < ch; ++row)
      if (u[static_cast<std::size_t>(row * (cw + 1) + cw)] != guard ||
          v[static_cast<std::size_t>(row * (cw + 1) + cw)] != guard)
        return false;
    return true;
  }
  static constexpr uint8_t guard = 0xA5;
  int w, h, cw, ch;
  std::vector<uint8_t> y, u, v;
};

// A frame whose every pixel says where it is: index (x + 2 y) % 4 of four colours far apart.
struct YuvScalerTest : testing::Test {
  YuvScalerTest() : frame(320 * 200) {
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) frame[static_cast<std::size_t>(y * 320 + x)] = (x + 2 * y) % 4;
    colours[0] = {0, 0, 0};
    colours[1] = {255, 0, 0};
    colours[2] = {0, 0, 255};
    colours[3] = {255, 255, 255};
    scaler.setColours(colours);
  }
  Yuv at(int x, int y) const {
    return yuvOf(colours[frame[static_cast<std::size_t>(y * 320 + x)]]);
  }
  std::vector<uint8_t> frame;
  std::array<Colour, 256> colours{};
  YuvScaler scaler;
};

TEST_F(YuvScalerTest, EachPixelShowsTheFramePixelTheWindowWouldAndChromaIsTheMeanOfItsFour) {
  // The window's sizes (3 x with the 4:3 rows, 2 x square) and odd ones, whose last chroma
  // column or row covers a single luma pixel.
  struct Size {
    int w, h;
  };
  const Size sizes[] = {{960, 720}, {640, 400}, {320, 200}, {481, 301}, {7, 5}};
  for (const Size& size : sizes) {
    const int w = size.w, h = size.h;
    SCOPED_TRACE(testing::Message() << w << " x " << h);
    Planes p(w, h);
    scaler.draw(frame.data(), w, h, p.planes());
    EXPECT_TRUE(p.guardsKept());
    auto source = [&](int x, int y) { return at(x * 320 / w, y * 200 / h); };
    int wrong = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) wrong += p.luma(x, y) != source(x, y).y;
    EXPECT_EQ(wrong, 0);
    wrong = 0;
    for (int cy = 0; cy < p.ch; ++cy) {
      for (int cx = 0; cx < p.cw; ++cx) {
        int u = 0, v = 0, n = 0;
        for (int y = 2 * cy; y < std::min(h, 2 * cy + 2); ++y)
          for (int x = 2 * cx; x < std::min(w, 2 * cx + 2); ++x, ++n) {
            u += source(x, y).u;
            v += source(x, y).v;
          }
        // The mean, rounded to nearest (half up).
        wrong += p.chromaU(cx, cy) != (2 * u + n) / (2 * n) ||
                 p.chromaV(cx, cy) != (2 * v + n) / (2 * n);
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(YuvScalerTest, NewColoursTakeEffectAtTheNextDraw) {
  Planes p(320, 200);
  scaler.draw(frame.data(), 320, 200, p.planes());
  EXPECT_EQ(p.luma(3, 0), 235);
  colours[3] = {0, 0, 0};
  scaler.setColours(colours);
  scaler.draw(frame.data(), 320, 200, p.planes());
  EXPECT_EQ(p.luma(3, 0), 16);
}

}  // namespace
}  // namespace hosts
