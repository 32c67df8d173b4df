// The run-length sprite library and its blitter.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/far_ptr.h"

namespace platform {
class Machine;
}  // namespace platform

namespace graphics {

// SPRITELIB.DAT, read whole into one block: a table of 16-bit offsets, entry n at byte 2n
// giving where sprite n begins; a sprite is a 16-bit first skip, then runs of an 8-bit length
// and that many colours, each followed by a 16-bit value that is 0 at the end of the sprite
// and otherwise the skip before the next run. Skips and runs move along one line of 320-byte
// rows, so a sprite steps from row to row by skipping. The file has no sprite count: sprite
// numbers index the table directly, and any number whose entry lies inside the block is
// drawn from what that entry points at.
class SpriteLibrary {
 public:
  static constexpr uint16_t spriteStride = 320;    // bytes per destination row
  static constexpr uint32_t maxFileBytes = 65535;  // the game keeps the size in 16 bits

  explicit SpriteLibrary(platform::Machine& machine);
  SpriteLibrary(const SpriteLibrary&) = delete;
  SpriteLibrary& operator=(const SpriteLibrary&) = delete;

  // Reads `fileName` (at most 255 characters, copied on entry) into a new block that becomes
  // the library, and says whether the whole file was read. A file that will not open returns
  // false and leaves the current library in use. Once the file is open the current library is
  // released; a file over 65535 bytes is then the fatal range error 201, an exhausted heap the
  // fatal error 203, and a failed or short read returns false with the new block kept as the
  // library, holding what was read. The block is never released at exit.
  bool loadSpriteLibrary(std::string_view fileName);

  // Draws sprite n with sprite position (x, y) at byte spriteOrigin + 320y + x of the
  // surface, positions moving in 16-bit arithmetic as offsets into the surface, so that a skip
  // of 65536 - k moves back k bytes. Nothing is read outside the library and nothing written
  // outside the surface's 64000 bytes: what a sprite number beyond the table, an offset or
  // run past the library's end, or a position outside the surface would draw is left out, and
  // without a library nothing is drawn.
  void drawSprite(uint16_t n, uint16_t x, uint16_t y);

  // Points the blitter at `surface`, a 64000-byte frame of 320-byte rows that starts a
  // segment, with sprite position (0, 0) at byte `origin` of it. Until this is called the
  // surface is video memory and the origin its first byte.
  void setSpriteOrigin(uint8_t* surface, uint16_t origin) {
    spriteSurface_ = surface;
    spriteOrigin_ = origin;
  }
  uint8_t* spriteSurface() const { return spriteSurface_; }
  uint8_t* spriteOrigin() const { return spriteSurface_ + spriteOrigin_; }

  // The library block, null until a file has been opened, and its size in bytes.
  const uint8_t* spriteLibrary() const { return spriteLibrary_; }
  uint16_t spriteLibrarySize() const { return spriteLibrarySize_; }

 private:
  // Copies `count` colours to surface offsets d, d + 1, ... (mod 65536), leaving out those at
  // 64000 and beyond.
  void copyRun(uint16_t d, const uint8_t* from, uint16_t count);

  platform::Machine& machine_;
  uint8_t* spriteSurface_;
  uint16_t spriteOrigin_ = 0;
  uint8_t* spriteLibrary_ = nullptr;
  uint16_t spriteLibrarySize_ = 0;
};

}  // namespace graphics
