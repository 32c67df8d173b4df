// Video memory to the canvas's picture.
#include "hosts/web/page_frame.h"

#include <algorithm>
#include <cstring>

namespace hosts {
namespace {

// One pixel's four bytes in memory order, whatever the byte order of the machine.
uint32_t packRgba(uint8_t r, uint8_t g, uint8_t b) {
  const uint8_t bytes[4] = {r, g, b, 255};
  uint32_t v;
  std::memcpy(&v, bytes, 4);
  return v;
}

}  // namespace

bool PageFrame::update(const platform::Vga& vga) {
  const bool graphics = vga.mode() == 0x13;
  const uint8_t* memory = vga.memory();
  if (drawn_ && graphics == shownGraphics_ &&
      (!graphics || (vga.dac() == shownDac_ &&
                     std::memcmp(memory, shownMemory_.data(), shownMemory_.size()) == 0))) {
    return false;
  }
  drawn_ = true;
  shownGraphics_ = graphics;
  if (!graphics) {
    // Text mode is what the game leaves behind; its words go to the page's console.
    pixels_.fill(packRgba(0, 0, 0));
    return true;
  }
  shownDac_ = vga.dac();
  std::memcpy(shownMemory_.data(), memory, shownMemory_.size());
  std::array<uint32_t, 256> colours;
  for (int i = 0; i < 256; ++i) {
    colours[i] =
        packRgba(platform::widenDac(shownDac_[3 * i]), platform::widenDac(shownDac_[3 * i + 1]),
                 platform::widenDac(shownDac_[3 * i + 2]));
  }
  std::transform(shownMemory_.begin(), shownMemory_.end(), pixels_.begin(),
                 [&](uint8_t index) { return colours[index]; });
  return true;
}

}  // namespace hosts
