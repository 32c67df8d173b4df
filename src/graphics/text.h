// The built-in proportional font and the text renderer.
#pragma once

#include <cstdint>

#include "platform/machine.h"
#include "platform/short_string.h"

namespace graphics {

class Text {
 public:
  explicit Text(platform::Machine& machine) : textSurface(machine.vga().memory()) {}

  uint8_t textInk = 0;
  uint8_t textPaper = 0;  // 255 leaves paper pixels unchanged
  uint8_t* textSurface;   // 64000 bytes of 320-byte rows; video memory until the driver points it
                          // elsewhere

  // Draws `s` with its first glyph's top-left pixel at (x, y mod 256) of textSurface and
  // returns the sum of the advances. Not built yet: draws nothing and returns 0.
  uint16_t drawText(uint16_t /*x*/, uint16_t /*y*/, const platform::ShortString& /*s*/) {
    return 0;
  }
  // The sum of the advances of the characters of `s`; draws nothing. Not built yet.
  uint16_t textWidth(const platform::ShortString& /*s*/) const { return 0; }
};

}  // namespace graphics
