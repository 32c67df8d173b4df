// The frame as 4:2:0 planes: BT.601's integer form, and the window's nearest-neighbour placing.
#include "hosts/common/picture/yuv_frame.h"

#include <cstddef>
#include <cstring>

#include "platform/vga.h"

namespace hosts {

// Turns a frame of palette indices into luma and chroma planes. setColours converts the palette
// once, so draw does only table lookups and chroma averages for its pixels; until it is called,
// every index draws as black. draw fills the luma plane first, then takes chroma through the same
// column table and row rule, which keeps the planes aligned.
Yuv yuvOf(Colour c) {
  const int r = c.r, g = c.g, b = c.b;
  // White gives (220 * 255 + 128) >> 8 = 219, plus 16 = 235. Each chroma row's weights sum to 0,
  // so any grey lands on 128.
  return {.y = static_cast<uint8_t>(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16),
          .u = static_cast<uint8_t>(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128),
          .v = static_cast<uint8_t>(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128)};
}

void YuvScaler::setColours(const std::array<Colour, 256>& colours) {
  for (std::size_t i = 0; i < colours.size(); ++i) yuv_[i] = yuvOf(colours[i]);
}

void YuvScaler::draw(const uint8_t* frame, int width, int height, const YuvPlanes& planes) {
  if (width <= 0 || height <= 0) return;
  constexpr int frameWidth = platform::Vga::frameWidth, frameHeight = platform::Vga::frameHeight;
  columns_.resize(static_cast<std::size_t>(width));
  // Division rounds down, so the last column stays inside the frame: at width 640, x = 639 gives
  // 319.
  for (int x = 0; x < width; ++x) columns_[x] = static_cast<uint16_t>(x * frameWidth / width);
  auto rowOf = [&](int y) { return frame + (y * frameHeight / height) * frameWidth; };

  // Rows that repeat a frame row are copied.
  const uint8_t* previousIn = nullptr;
  const uint8_t* previousOut = nullptr;
  for (int y = 0; y < height; ++y) {
    const uint8_t* in = rowOf(y);
    uint8_t* out = planes.y + static_cast<std::ptrdiff_t>(y) * planes.yPitch;
    // At height 400, rows 0 and 1 both start at frame row 0, so the second is copied. The null
    // start makes row 0 always looked up.
    if (in == previousIn) {
      std::memcpy(out, previousOut, static_cast<std::size_t>(width));
    } else {
      for (int x = 0; x < width; ++x) out[x] = yuv_[in[columns_[x]]].y;
    }
    previousIn = in;
    previousOut = out;
  }

  // A chroma sample past an odd edge covers one luma row or column: counting that one twice
  // keeps the mean that of the pixels inside.
  const int chromaWidth = (width + 1) / 2, chromaHeight = (height + 1) / 2;
  for (int cy = 0; cy < chromaHeight; ++cy) {
    const uint8_t* top = rowOf(2 * cy);
    const uint8_t* bottom = 2 * cy + 1 < height ? rowOf(2 * cy + 1) : top;
    uint8_t* u = planes.u + static_cast<std::ptrdiff_t>(cy) * planes.uPitch;
    uint8_t* v = planes.v + static_cast<std::ptrdiff_t>(cy) * planes.vPitch;
    for (int cx = 0; cx < chromaWidth; ++cx) {
      // 2 * cx never passes the last column: width 5 gives three samples, at columns 0, 2 and 4.
      const int left = columns_[2 * cx];
      const int right = 2 * cx + 1 < width ? columns_[2 * cx + 1] : left;
      const Yuv& a = yuv_[top[left]];
      const Yuv& b = yuv_[top[right]];
      const Yuv& c = yuv_[bottom[left]];
      const Yuv& d = yuv_[bottom[right]];
      // Adding 2 rounds to nearest: 128, 128, 129, 129 sum to 514 and give 129, not 128.
      u[cx] = static_cast<uint8_t>((a.u + b.u + c.u + d.u + 2) >> 2);
      v[cx] = static_cast<uint8_t>((a.v + b.v + c.v + d.v + 2) >> 2);
    }
  }
}

}  // namespace hosts
