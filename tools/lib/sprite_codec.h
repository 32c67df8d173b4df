// Run-length sprites as SPRITELIB.DAT stores them: encoding, decoding and the library layout.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace assets {

constexpr int spriteCellSize = 16;
constexpr int spriteRowBytes = 320;  // sprites are encoded for the 320-byte rows of the frame
constexpr int transparentPixel = -1;
constexpr std::size_t spriteLibraryLimit = 65535;  // the game keeps the size in 16 bits

// One 16 x 16 cell, row by row: a colour 0 to 255, or transparentPixel.
using SpriteCell = std::array<int, spriteCellSize * spriteCellSize>;

// Encodes a sprite of `width` x `height` pixels (row by row in `pixels`, colours or
// transparentPixel) for rows of 320 bytes: a first skip, then runs of opaque pixels separated
// by skips, ended by a 0. A run longer than 255 pixels (only possible when width > 255) is split
// into records that overlap by one pixel, because a skip of 0 would end the sprite. A sprite
// with no opaque pixel is one empty run. width must be 1 to 320.
std::vector<uint8_t> encodeSprite(const std::vector<int>& pixels, int width, int height);

// The whole library: offset table, then each cell's sprite in order. Throws AssetError when the
// result would exceed 65535 bytes or `sprites` is empty.
std::vector<uint8_t> packSpriteLibrary(const std::vector<SpriteCell>& sprites);

struct DecodedLibrary {
  std::vector<SpriteCell> sprites;  // each as the blitter draws it at (0, 0) into a clear cell
  std::vector<std::string> faults;  // "sprite N: ..." for every defect; empty when valid
};

// Reads any byte string as a library, never reading outside it. The table is taken to end where
// the lowest sprite offset points. Runs that leave the 16 x 16 cell or the library, offsets
// outside the file and sizes the game cannot load are faults; a sprite with a fault is left
// partly drawn.
DecodedLibrary decodeSpriteLibrary(const std::vector<uint8_t>& bytes);

}  // namespace assets
