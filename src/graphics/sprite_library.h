// The run-length sprite library and its blitter.
#pragma once

#include <cstdint>

#include "platform/machine.h"

namespace graphics {

class SpriteLibrary {
 public:
  explicit SpriteLibrary(platform::Machine& machine)
      : spriteOrigin(machine.vga().memory()), machine_(machine) {}

  // Where sprite position (0, 0) is drawn; video memory until the driver points it elsewhere.
  uint8_t* spriteOrigin;
  uint16_t spriteStride = 320;

  // Sprites are not drawn yet: these are the calls the driver and the actors make, doing
  // nothing until the sprite library lands.
  bool loadSpriteLibrary(const char* /*fileName*/) { return false; }
  void drawSprite(uint16_t /*n*/, uint16_t /*x*/, uint16_t /*y*/) {}

 private:
  [[maybe_unused]] platform::Machine& machine_;
};

}  // namespace graphics
