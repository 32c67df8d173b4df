// Where the 320 x 200 frame goes in a window: whole multiples, 4:3 correction, centring.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace hosts {

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// The frame as shown at scale 1: 320 x 200, or 320 x 240 with the 4:3 correction that a
// monitor of the time gave mode 13h's tall pixels.
int shownWidth();
int shownHeight(bool aspect);

// The frame's rectangle in a drawable of `width` x `height` pixels: the largest whole
// multiple of the shown size that fits, centred. A drawable too small for scale 1 gets the
// shown size shrunk in proportion, so something is always visible.
Rect frameViewport(int width, int height, bool aspect);

// The largest whole scale whose window fits in `width` x `height` (the desktop's usable
// area), at least 1.
int fittingScale(int width, int height, bool aspect);

// The frame rows `first` to `last` that differ between two 320 x 200 frames; first > last
// when none does.
struct RowSpan {
  int first = 0;
  int last = -1;
  bool empty() const { return first > last; }
  friend bool operator==(const RowSpan&, const RowSpan&) = default;
};
RowSpan changedRows(const uint8_t* shown, const uint8_t* now);

// Draws a 320 x 200 frame of palette indices through `colours` into `viewport` of a 32-bit
// picture whose rows are `pitchPixels` apart, nearest neighbour: pixel (x, y) of the
// viewport shows frame pixel (x * 320 / w, y * 200 / h). Rows that repeat a frame row are
// copied, so the cost is about one frame's worth of lookups whatever the scale.
class FrameScaler {
 public:
  // Draws only the picture rows that show frame rows `firstRow` to `lastRow` and returns the
  // part of the picture it drew (empty when no picture row shows them).
  Rect draw(const uint8_t* frame, const std::array<uint32_t, 256>& colours, Rect viewport,
            uint32_t* picture, int pitchPixels, int firstRow = 0, int lastRow = 199);

 private:
  std::vector<uint16_t> columns_;  // frame column of each viewport column
};

}  // namespace hosts
