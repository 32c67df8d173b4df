// The frame scaled into the planes of a 4:2:0 picture, for the encoders that take no palette.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "hosts/common/picture/shown_frame.h"

namespace hosts {

// One colour as limited-range BT.601 luma and chroma, the form H.264 and VP9 players assume
// for a picture of this size.
struct Yuv {
  uint8_t y = 16, u = 128, v = 128;
  friend bool operator==(const Yuv&, const Yuv&) = default;
};
Yuv yuvOf(Colour c);

// Where the planes go: Y at full size, U and V at half the size each way (rounded up).
struct YuvPlanes {
  uint8_t* y = nullptr;
  uint8_t* u = nullptr;
  uint8_t* v = nullptr;
  int yPitch = 0, uPitch = 0, vPitch = 0;
};

// Draws a 320 x 200 frame of palette indices, nearest neighbour, as `width` x `height` planes:
// luma pixel (x, y) shows frame pixel (x * 320 / width, y * 200 / height), as the window's
// scaler places it, and each chroma sample is the mean of the four luma pixels it covers
// (of those inside the picture), so a colour's edge keeps its place within a pixel.
class YuvScaler {
 public:
  // The colours of the palette's entries; kept until the next call.
  void setColours(const std::array<Colour, 256>& colours);
  void draw(const uint8_t* frame, int width, int height, const YuvPlanes& planes);

 private:
  std::array<Yuv, 256> yuv_{};
  std::vector<uint16_t> columns_;  // frame column of each luma column
};

}  // namespace hosts
