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

  // How long before the tick from which the picture is seen (Vga::setUnseenBefore) the frames
  // are drawn whole again: several frames' ticks, so that the frame on screen when someone
  // first looks was restored and presented in full.
  static constexpr uint32_t seenLeadTicks = 32;

 private:
  void loadDac(const uint8_t* palette);
  // Whether the frame being drawn now is one no one will see: neither it nor the back buffer
  // it leaves is read before the next frame replaces them. Only the pixels are left undone;
  // drawing into a back buffer not restored changes nothing the program reads.
  bool unseen() const;

  platform::Machine& machine_;
};

}  // namespace graphics
