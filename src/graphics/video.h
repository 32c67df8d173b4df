// Video mode, palettes, the two off-screen frames and their presentation.
#pragma once

#include <array>
#include <cstdint>

#include "graphics/frame.h"

namespace platform {
class Machine;
}  // namespace platform

namespace graphics {

class Video {
 public:
  explicit Video(platform::Machine& machine) : machine_(machine) {}

  // The level file's first paletteBytes.
  Palette levelPalette{};
  // Both 64000-byte frames are heap blocks that the driver allocates at start-up.
  uint8_t* backgroundBuffer = nullptr;
  uint8_t* backBuffer = nullptr;

  // Mode 13h through the BIOS, then the level palette into the DAC.
  void enterGraphicsMode();
  // The built-in palette into the DAC.
  void setBuiltinPalette();
  // backgroundBuffer over backBuffer, all 64000 bytes.
  void restoreBackground();
  // backBuffer to video memory, all 64000 bytes. Deliberately no retrace wait: the display may
  // show parts of two frames, as it always has.
  void presentFrame();

 private:
  void loadDac(const uint8_t* palette);

  platform::Machine& machine_;
};

}  // namespace graphics
