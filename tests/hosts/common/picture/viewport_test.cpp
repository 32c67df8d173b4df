// Placing the frame in the window.
#include "hosts/common/picture/viewport.h"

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

namespace hosts {
namespace {

// Drawing only the rows that changed: just the picture rows showing frame rows 10 to 12.
TEST(FrameScaler, DrawsOnlyThePictureRowsOfTheChangedFrameRows) {
  std::vector<uint8_t> frame(320 * 200, 1);
  std::array<uint32_t, 256> colours{};
  colours[1] = 0xFF00FF00u;
  struct Case {
    int width, height;
    bool aspect;
    int firstRow, lastRow;
  };
  const Case cases[] = {
      {640, 480, true, 10, 12}, {960, 600, false, 0, 0}, {320, 240, true, 199, 199}};
  FrameScaler scaler;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " rows " << c.firstRow);
    const Rect r = frameViewport(c.width, c.height, c.aspect);
    std::vector<uint32_t> picture(static_cast<std::size_t>(c.width) * c.height, 0u);
    const Rect band =
        scaler.draw(frame.data(), colours, r, picture.data(), c.width, c.firstRow, c.lastRow);
    EXPECT_EQ(band.x, r.x);
    EXPECT_EQ(band.w, r.w);
    for (int y = 0; y < c.height; ++y) {
      const bool shows = y >= r.y && y < r.y + r.h && (y - r.y) * 200 / r.h >= c.firstRow &&
                         (y - r.y) * 200 / r.h <= c.lastRow;
      EXPECT_EQ(y >= band.y && y < band.y + band.h, shows) << "picture row " << y;
      EXPECT_EQ(picture[static_cast<std::size_t>(y) * c.width + r.x] != 0, shows) << y;
    }
  }
}

// Each frame pixel holds its own index mod 256; the colours are the indices plus a mark, so
// every output pixel names the frame pixel it came from.
TEST(FrameScaler, EveryViewportPixelShowsTheFramePixelUnderIt) {
  std::vector<uint8_t> frame(320 * 200);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) frame[y * 320 + x] = static_cast<uint8_t>(x + 7 * y);
  }
  std::array<uint32_t, 256> colours{};
  for (int i = 0; i < 256; ++i) colours[i] = 0xFF000000u | static_cast<uint32_t>(i);
  struct Case {
    int width, height;
    bool aspect;
    int rowsPerLine;  // how many picture rows each frame row fills, 0 where it varies
  };
  const Case cases[] = {
      {1600, 1200, true, 6}, {640, 400, false, 2}, {960, 720, true, 0}, {200, 150, true, 0}};
  FrameScaler scaler;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    const Rect r = frameViewport(c.width, c.height, c.aspect);
    std::vector<uint32_t> picture(static_cast<std::size_t>(c.width) * c.height, 0x12345678u);
    scaler.draw(frame.data(), colours, r, picture.data(), c.width);
    int mismatches = 0;
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        const bool inside = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
        const uint32_t expected =
            inside ? colours[frame[((y - r.y) * 200 / r.h) * 320 + (x - r.x) * 320 / r.w]]
                   : 0x12345678u;
        if (picture[static_cast<std::size_t>(y) * c.width + x] != expected) ++mismatches;
      }
    }
    EXPECT_EQ(mismatches, 0);
    if (c.rowsPerLine > 0) {
      // Whole multiples: frame row 1 fills exactly rowsPerLine picture rows.
      int rows = 0;
      for (int y = r.y; y < r.y + r.h; ++y)
        rows += picture[static_cast<std::size_t>(y) * c.width + r.x] == colours[frame[320]];
      EXPECT_EQ(rows, c.rowsPerLine);
    }
  }
}

}  // namespace
}  // namespace hosts

namespace hosts {
namespace {

// What the window is sent between frames: the span of rows that changed, or nothing.
TEST(ChangedRows, SpanOfTheRowsThatDiffer) {
  struct Case {
    const char* what;
    std::vector<int> changedPixels;  // frame offsets changed
    RowSpan span;
  };
  const Case cases[] = {
      {"nothing", {}, {}},
      {"the first pixel", {0}, {0, 0}},
      {"the last pixel", {63999}, {199, 199}},
      {"two rows far apart", {5 * 320 + 7, 150 * 320 + 319}, {5, 150}},
      {"one row's both ends", {42 * 320, 42 * 320 + 319}, {42, 42}},
  };
  const std::vector<uint8_t> shown(64000, 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> now = shown;
    for (int offset : c.changedPixels) now[offset] = 4;
    const RowSpan got = changedRows(shown.data(), now.data());
    EXPECT_EQ(got.empty(), c.span.empty());
    if (!c.span.empty()) {
      EXPECT_EQ(got, c.span);
    }
  }
}

}  // namespace
}  // namespace hosts
