// Run-length sprites as SPRITELIB.DAT stores them: encoding, decoding and the library layout.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/sprite_library.h"

namespace authoring {

constexpr int spriteCellSize = 16;
// Sprites are encoded for the rows the blitter steps through: 320 bytes, those of the frame.
constexpr int spriteRowBytes = graphics::SpriteLibrary::spriteStride;
constexpr int transparentPixel = -1;
constexpr std::size_t spriteLibraryLimit = graphics::SpriteLibrary::maxFileBytes;
// The most run records the decoder follows in one sprite. A 16 x 16 cell has 256 pixels, so
// even a sprite drawn one pixel per record needs no more (the packer makes at most 128: eight
// runs in a row of 16). The blitter has no bound, so a chain of empty runs would otherwise
// cost work in proportion to the file for every table entry that points into it.
constexpr int maxSpriteRecords = 256;
// Sprite faults listed one by one; beyond these a count of the rest is given.
constexpr int maxSpriteFaults = 20;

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
  int faultCount = 0;  // faulty sprites (1 for a fault of the whole library), listed or not
};

// Reads any byte string as a library, never reading outside it. The table is taken to end where
// the lowest sprite offset points. Runs that leave the 16 x 16 cell or the library, offsets
// outside the file and more than maxSpriteRecords records in a sprite are faults; a sprite
// with a fault is left partly drawn. The first maxSpriteFaults faulty sprites are named, then
// one line counts the rest. A file over 65535 bytes, which the game cannot load, is one fault
// and is not decoded.
DecodedLibrary decodeSpriteLibrary(const std::vector<uint8_t>& bytes);

}  // namespace authoring
