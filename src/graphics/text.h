// The built-in proportional font and the text renderer.
#pragma once

#include <cstdint>

#include "platform/machine.h"

namespace graphics {

class Text {
 public:
  explicit Text(platform::Machine& machine) : textSurface(machine.vga().memory()) {}

  uint8_t textInk = 0;
  uint8_t textPaper = 0;  // 255 leaves paper pixels unchanged
  uint8_t* textSurface;   // 320-byte rows; video memory until the driver points it elsewhere
};

}  // namespace graphics
