// Where the 320 x 200 frame goes in a window: whole multiples, 4:3 correction, centring.
#pragma once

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

}  // namespace hosts
