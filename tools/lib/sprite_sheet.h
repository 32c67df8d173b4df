// Sprite sheets: an indexed PNG of 16 x 16 cells in sprite-number order, one colour transparent.
#pragma once

#include <vector>

#include "image/png.h"
#include "lib/sprite_codec.h"

namespace assets {

// The cells of `sheet`, left to right and top to bottom, with pixels of `transparentIndex` made
// transparent. Trailing blank cells are not sprites (at least one cell is kept). Throws
// AssetError naming `name` when the sheet is not a whole number of cells.
std::vector<SpriteCell> sheetSprites(const image::IndexedImage& sheet, int transparentIndex,
                                     const std::string& name);

// A sheet of `columns` cells across holding `sprites`, in `palette` (256 colours). The
// transparent index is the lowest colour that no sprite uses. Throws AssetError when every one
// of the 256 colours is opaque somewhere, since the sheet could then not mark transparency.
image::IndexedImage spriteSheet(const std::vector<SpriteCell>& sprites,
                                const std::vector<image::Rgb>& palette, int columns = 8);

}  // namespace assets
