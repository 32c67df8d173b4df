// Screenshots of the mode-13h frame.
#include "hosts/common/picture/screenshot.h"

#include <cstdint>
#include <vector>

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
  std::vector<uint8_t> png;
  try {
    png = image::encodePng(frame, path);
  } catch (const image::PngError& e) {
    throw files::OutputError(e.what());
  }
  files::OutputFile file(path);
  file.write(png.data(), png.size());
  file.commit();
}

}  // namespace hosts
