// A box of text the host draws over its picture, outside the machine: the faults of a world
// that did not reload. Its font is the host's own, three by five pixels, capitals only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hosts {

// Where to draw: 32-bit pixels, `pitch` of them a row.
struct PixelTarget {
  uint32_t* pixels = nullptr;
  int pitch = 0;
  int width = 0;
  int height = 0;
};

// Draws `lines` in `ink` on a box of `paper` at the target's top left, each font pixel
// `scale` by `scale` pixels. Lowercase is drawn as capitals, any other byte outside the
// printable ASCII as a '?'. What does not fit the target is cut off; nothing is drawn for no
// lines. Returns the box's width and height in pixels (what was drawn).
struct BoxSize {
  int width = 0;
  int height = 0;
};
BoxSize drawFaultBox(const PixelTarget& target, const std::vector<std::string>& lines, int scale,
                     uint32_t ink, uint32_t paper);

}  // namespace hosts
