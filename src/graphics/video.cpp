// Video mode, palette loads and the whole-frame copies.
#include "graphics/video.h"

#include <cstring>

#include "graphics/builtin_palette.h"
#include "platform/machine.h"

namespace graphics {

// The program's frames and palettes are the VGA's mode 13h and its DAC.
static_assert(frameWidth == platform::Vga::frameWidth && frameHeight == platform::Vga::frameHeight);
static_assert(frameBytes == platform::Vga::frameBytes && paletteBytes == platform::Vga::dacBytes);

}  // namespace graphics

namespace graphics {

void Video::loadDac(const uint8_t* palette) {
  machine_.outb(platform::Vga::dacWriteIndexPort, 0);
  // The DAC advances its index by itself after every third byte.
  for (int i = 0; i < paletteBytes; ++i) machine_.outb(platform::Vga::dacDataPort, palette[i]);
}

void Video::enterGraphicsMode() {
  machine_.int10(0x0013);
  loadDac(levelPalette.data());
}

void Video::setBuiltinPalette() {
  loadDac(builtinPalette.data());
}

void Video::restoreBackground() {
  if (unseen()) return;
  std::memcpy(backBuffer, backgroundBuffer, frameBytes);
}

void Video::presentFrame() {
  if (unseen()) return;
  std::memcpy(machine_.vga().memory(), backBuffer, frameBytes);
}

bool Video::unseen() const {
  const uint64_t seenFrom = machine_.vga().unseenBefore();
  return uint64_t{machine_.ticks()} + seenLeadTicks < seenFrom;
}

}  // namespace graphics
