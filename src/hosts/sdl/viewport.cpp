// Frame placement in the window.
#include "hosts/sdl/viewport.h"

#include <algorithm>

namespace hosts {

// Works out in whole numbers the scale and centred rectangle at which the frame is shown.
int shownWidth() {
  return 320;
}
int shownHeight(bool aspect) {
  return aspect ? 240 : 200;
}

int fittingScale(int width, int height, bool aspect) {
  // The tighter side decides: 1000 x 700 with aspect gives min(3, 2) = 2.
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
    r.w = std::max(width, 0);
    // For 200 x 200 with aspect, 200 * 240 / 320 = 150, and y becomes 25.
    r.h = r.w * h / w;
  } else {
    r.h = std::max(height, 0);
    r.w = r.h * w / h;
  }
  r.x = (width - r.w) / 2;
  r.y = (height - r.h) / 2;
  return r;
}

}  // namespace hosts
