// Video memory as every host shows it: whether the VGA is in the graphics mode, and the DAC's
// colours widened from 6 to 8 bits, once for each change of the DAC.
#pragma once

#include <array>
#include <cstdint>

#include "platform/vga.h"

namespace hosts {

struct Colour {
  uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Colour&, const Colour&) = default;
};

class ShownFrame {
 public:
  static constexpr int width = platform::Vga::frameWidth;
  static constexpr int height = platform::Vga::frameHeight;

  // Takes the mode and the DAC as the main flow left them (the window, the page and the clip
  // call it while the program waits). True when either changed since the last call, or at
  // the first: every pixel then needs its colour again.
  bool update(const platform::Vga& vga);

  // Mode 13h: video memory is the picture. Outside it the hosts show black.
  bool graphics() const { return graphics_; }
  // Each palette index's colour, widened as the DAC shows it: (v << 2) | (v >> 4).
  const std::array<Colour, platform::Vga::dacEntries>& colours() const { return colours_; }

 private:
  bool taken_ = false;
  bool graphics_ = false;
  platform::Vga::Dac dac_{};
  std::array<Colour, platform::Vga::dacEntries> colours_{};
};

}  // namespace hosts
