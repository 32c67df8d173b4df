// Sprite sheets: an indexed PNG of 16 x 16 cells in sprite-number order, one colour transparent.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "authoring/palette_map.h"
#include "authoring/sprite_codec.h"
#include "image/png.h"

namespace authoring {

// The most sprites a library the game can load holds: each takes at least 7 of its 65535
// bytes, a table entry and an empty sprite (a first skip, an empty run, the end).
constexpr std::size_t maxLibrarySprites = spriteLibraryLimit / 7;  // 9362
// The most pixels a sprite sheet may have: a cell for each of those sprites, and blank cells
// to fill the last row of a sheet as wide as a PNG may be (1024 cells).
constexpr uint64_t maxSheetPixels = (maxLibrarySprites + image::maxPngSide / spriteCellSize - 1) *
                                    spriteCellSize * spriteCellSize;  // 2658560

// Reads the PNG at `path` (any colour type) for sheetSprites. Throws AssetError naming the file
// when it cannot be read or has more than maxSheetPixels pixels (refused from its header,
// before the pixels take any memory).
image::ColourImage readSpriteSheet(const std::filesystem::path& path);

// The cells of `sheet`, left to right and top to bottom, as entries of `target`'s palette found
// colour by colour (see ColourMapper). Transparent are, in an indexed sheet, the pixels stored
// as `transparentIndex`; in a sheet of another colour type, pixels of alpha 0 and those whose
// colour is entry `transparentIndex` (pass -1 for none). Transparent pixels need not be in the
// palette. Trailing blank cells are not sprites (at least one cell is kept). Throws AssetError
// naming `name` when the sheet is not a whole number of cells, or has colours that are not in
// the palette (unless target.nearest); `summary`, if given, says what was moved.
std::vector<SpriteCell> sheetSprites(const image::ColourImage& sheet, int transparentIndex,
                                     const ColourTarget& target, const std::string& name,
                                     MappingSummary* summary = nullptr);

// How many cells across spriteSheet lays `count` sprites out: 8, or more once 8 would make the
// sheet taller than readPng reads (over 8192 sprites), so that every sheet it writes can be
// packed again. Throws AssetError for more sprites than one readable sheet holds (over a
// million; a library has at most 32767).
int sheetColumns(std::size_t count);

// A sheet of sheetColumns(sprites.size()) cells across holding `sprites`, in `palette` (256
// colours). The transparent index is the lowest colour that no sprite uses. Throws AssetError
// when every one of the 256 colours is opaque somewhere, since the sheet could then not mark
// transparency.
image::IndexedImage spriteSheet(const std::vector<SpriteCell>& sprites,
                                const std::vector<image::Rgb>& palette);

}  // namespace authoring
