// Screenshots of the mode-13h frame.
#include "hosts/common/picture/screenshot.h"

#include "files/replace_file.h"
#include "image/png.h"

namespace hosts {

void writeScreenshot(const platform::Vga& vga, const std::string& path) {
  image::IndexedImage frame;
  frame.width = platform::Vga::frameWidth;
  frame.height = platform::Vga::frameHeight;
  frame.pixels.assign(vga.memory(), vga.memory() + platform::Vga::frameBytes);
  frame.palette = image::widenPalette(vga.dac().data());
  // Written whole beside its place and renamed in: a failed write leaves what was there.
  try {
    files::replaceFile(
        path, [&](const std::filesystem::path& temp) { image::writePng(temp.string(), frame); });
  } catch (const files::FileError& e) {
    throw image::PngError(e.what());
  }
}

}  // namespace hosts
