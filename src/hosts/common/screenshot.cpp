// Screenshots of the mode-13h frame.
#include "hosts/common/screenshot.h"

#include "image/png.h"

namespace hosts {

// Copies video memory as 320 by 200 palette indices, pairs them with the DAC's widened colours and
// writes both out as an indexed PNG.
void writeScreenshot(const platform::Vga& vga, const std::string& path) {
  image::IndexedImage frame;
  frame.width = 320;
  frame.height = 200;
  frame.pixels.assign(vga.memory(), vga.memory() + platform::Vga::frameBytes);
  frame.palette = image::widenPalette(vga.dac().data());
  image::writePng(path, frame);
}

}  // namespace hosts
