// Drawing tiles of a level into indexed pictures.
#include "assets/render.h"

#include "graphics/builtin_palette.h"

namespace assets {
namespace {

// Draws a rectangle of map cells into one indexed picture, 16 by 16 pixels a cell; the world and
// room pictures differ only in the rectangle they ask for. Tile pixels are copied unchanged as
// indexes into the built-in palette, and the level's own palette block is not used.
image::IndexedImage renderCells(const LevelData& level, int col, int row, int columns, int rows) {
  image::IndexedImage out;
  out.width = static_cast<uint32_t>(columns * 16);
  out.height = static_cast<uint32_t>(rows * 16);
  out.palette = image::widenPalette(graphics::builtinPalette.data());
  out.pixels.assign(static_cast<std::size_t>(out.width) * out.height, 0);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      // cell() checks no bounds, so the rectangle must lie inside the map.
      const int t = level.cell(col + c, row + r);
      if (t < 1 || t > graphics::tileCount) continue;
      const uint8_t* tile = level.tile(t);
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
          out.pixels[static_cast<std::size_t>(r * 16 + y) * out.width + c * 16 + x] =
              tile[y * 16 + x];
    }
  return out;
}

}  // namespace

image::IndexedImage renderWorld(const LevelData& level) {
  return renderCells(level, 0, 0, graphics::mapColumns, graphics::mapRows);
}

image::IndexedImage renderRoom(const LevelData& level, int col, int row) {
  return renderCells(level, col, row, graphics::roomColumns, graphics::roomRows);
}

}  // namespace assets
