// Desktop input as the PC sees it: key positions to set-1 bytes, stick axes to game-port reads.
#pragma once

#include <SDL_scancode.h>

#include <array>
#include <cstdint>

namespace hosts {

// The bytes one key sends to the keyboard controller: its set-1 make code (bit 7 set on
// release), after the 0xE0 prefix for the keys of the extended block.
struct KeyBytes {
  uint8_t count = 0;  // 0: the key has no set-1 code here
  std::array<uint8_t, 2> bytes{};
};

// By physical position (SDL scancode), so every layout plays the same. Print Screen, Pause
// and the media keys, whose multi-byte sequences the engine never reads, send nothing.
KeyBytes setOneBytes(SDL_Scancode scancode, bool pressed);

// A stick axis from -32768 (full left or up) to 32767 (full right or down) as the number of
// game-port reads its one-shot lasts: 0 to 2000, 1000 at rest.
uint16_t stickReads(int16_t axis);

}  // namespace hosts
