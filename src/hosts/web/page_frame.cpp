// Video memory to the canvas's picture.
#include "hosts/web/page_frame.h"

#include <algorithm>
#include <cstring>

namespace hosts {
namespace {

// One pixel's four bytes in memory order, whatever the byte order of the machine.
uint32_t packRgba(const Colour& c) {
  const uint8_t bytes[4] = {c.r, c.g, c.b, 255};
  uint32_t v;
  std::memcpy(&v, bytes, 4);
  return v;
}

}  // namespace

bool PageFrame::update(const platform::Vga& vga) {
  const bool newColours = shown_.update(vga);
  const bool graphics = shown_.graphics();
  const uint8_t* memory = vga.memory();
  if (drawn_ && !newColours &&
      (!graphics || std::memcmp(memory, shownMemory_.data(), shownMemory_.size()) == 0)) {
    return false;
  }
  drawn_ = true;
  if (!graphics) {
    // Text mode is what the game leaves behind; its words go to the page's console.
    pixels_.fill(packRgba({}));
    return true;
  }
  std::memcpy(shownMemory_.data(), memory, shownMemory_.size());
  std::array<uint32_t, platform::Vga::dacEntries> colours;
  std::transform(shown_.colours().begin(), shown_.colours().end(), colours.begin(), packRgba);
  std::transform(shownMemory_.begin(), shownMemory_.end(), pixels_.begin(),
                 [&](uint8_t index) { return colours[index]; });
  return true;
}

}  // namespace hosts
