// Screenshots of the mode-13h frame.
#include "hosts/common/picture/screenshot.h"

#include "files/output_file.h"
#include "image/png.h"

namespace hosts {

void writeScreenshot(const platform::Vga& vga, const std::string& path) {
  image::IndexedImage frame;
  frame.width = platform::Vga::frameWidth;
  frame.height = platform::Vga::frameHeight;
  frame.pixels.assign(vga.memory(), vga.memory() + platform::Vga::frameBytes);
  frame.palette = image::widenPalette(vga.dac().data());
  // Written whole beside its place and renamed in: a failed write leaves what was there.
  files::OutputFile file(path);
  try {
    image::writePng(file.stream(), path, frame);
  } catch (const image::PngError& e) {
    throw files::OutputError(e.what());
  }
  file.commit();
}

}  // namespace hosts
