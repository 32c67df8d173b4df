// Frame placement in the window.
#include "hosts/common/picture/viewport.h"

#include "platform/vga.h"

#include <algorithm>
#include <cstring>

namespace hosts {

// Places the frame in a window and scales its pixels into it. frameViewport picks the rectangle,
// using fittingScale when scale 1 fits and a proportional shrink otherwise. changedRows finds the
// span of rows that differ, which is the form of row range FrameScaler::draw takes to redraw only
// part of the picture.
int shownWidth() {
  return platform::Vga::frameWidth;
}
int shownHeight(bool aspect) {
  // 4:3 of the frame's width.
  return aspect ? platform::Vga::frameWidth * 3 / 4 : platform::Vga::frameHeight;
}

int fittingScale(int width, int height, bool aspect) {
  // With the 4:3 correction, 1920 x 1080 gives min(6, 4) = 4.
  return std::max(1, std::min(width / shownWidth(), height / shownHeight(aspect)));
}

Rect frameViewport(int width, int height, bool aspect) {
  const int w = shownWidth();
  const int h = shownHeight(aspect);
  Rect r;
  if (width >= w && height >= h) {
    const int scale = fittingScale(width, height, aspect);
    r.w = w * scale;
    r.h = h * scale;
  } else if (width * h <= height * w) {  // narrower than the shown shape: width decides
    // For 300 x 400 corrected, 300 * 240 is below 400 * 320, so the width stays 300 and the height
    // becomes 225.
    r.w = std::max(width, 0);
    r.h = r.w * h / w;
  } else {
    r.h = std::max(height, 0);
    r.w = r.h * w / h;
  }
  r.x = (width - r.w) / 2;
  r.y = (height - r.h) / 2;
  return r;
}

RowSpan changedRows(const uint8_t* shown, const uint8_t* now) {
  constexpr int w = platform::Vga::frameWidth;
  auto same = [&](int row) { return std::memcmp(shown + row * w, now + row * w, w) == 0; };
  RowSpan span{0, platform::Vga::frameHeight - 1};
  while (span.first <= span.last && same(span.first)) ++span.first;
  // Identical frames must leave here, or the loop below would run back past row 0.
  if (span.empty()) return {};
  while (same(span.last)) --span.last;
  return span;
}

Rect FrameScaler::draw(const uint8_t* frame, const std::array<uint32_t, 256>& colours,
                       Rect viewport, uint32_t* picture, int pitchPixels, int firstRow,
                       int lastRow) {
  Rect drawn{viewport.x, 0, viewport.w, 0};
  if (viewport.w <= 0 || viewport.h <= 0) return drawn;
  columns_.resize(static_cast<std::size_t>(viewport.w));
  for (int x = 0; x < viewport.w; ++x)
    columns_[x] = static_cast<uint16_t>(x * platform::Vga::frameWidth / viewport.w);
  const uint32_t* previous = nullptr;
  int previousRow = -1;
  for (int y = 0; y < viewport.h; ++y) {
    // `row` never falls as y grows, so the rows drawn form one block and the loop can stop after
    // lastRow.
    const int row = y * platform::Vga::frameHeight / viewport.h;
    if (row < firstRow) continue;
    if (row > lastRow) break;
    if (drawn.h == 0) drawn.y = viewport.y + y;
    ++drawn.h;
    uint32_t* out =
        picture + static_cast<std::ptrdiff_t>(viewport.y + y) * pitchPixels + viewport.x;
    // At a viewport height of 600 each frame row fills three picture rows, two of them copies.
    if (row == previousRow) {
      std::memcpy(out, previous, static_cast<std::size_t>(viewport.w) * sizeof(uint32_t));
    } else {
      const uint8_t* in = frame + row * platform::Vga::frameWidth;
      for (int x = 0; x < viewport.w; ++x) out[x] = colours[in[columns_[x]]];
    }
    previous = out;
    previousRow = row;
  }
  return drawn;
}

}  // namespace hosts
