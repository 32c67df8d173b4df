// Cutting a sprite sheet into cells and laying cells out as a sheet.
#include "authoring/sprite_sheet.h"

#include <algorithm>
#include <array>

#include "authoring/asset_files.h"

namespace authoring {

// Turns a PNG sheet into sprite cells and sprite cells into a sheet. To read, readSpriteSheet
// loads the picture and sheetSprites cuts it up, sending each opaque pixel through one
// ColourMapper. To write, spriteSheet picks a free colour for transparency, asks sheetColumns for
// the width and copies the cells in. Both directions number the cells left to right and then down,
// which keeps sprite numbers stable when a sheet is written and cut again.
image::ColourImage readSpriteSheet(const std::filesystem::path& path) {
  try {
    return image::readPngColours(path.string(), maxSheetPixels);
  } catch (const image::PngTooLarge& e) {
    throw AssetError(std::string(e.what()) + ": a sprite library holds at most " +
                     std::to_string(maxLibrarySprites) + " sprites of 16 x 16");
  } catch (const image::PngError& e) {
    throw AssetError(e.what());
  }
}

std::vector<SpriteCell> sheetSprites(const image::ColourImage& sheet, int transparentIndex,
                                     const ColourTarget& target, const std::string& name,
                                     MappingSummary* summary) {
  // Zero is tested by itself because 0 is a multiple of 16, and a width of 0 would make the
  // divisions by across below fail.
  if (sheet.width == 0 || sheet.height == 0 || sheet.width % spriteCellSize != 0 ||
      sheet.height % spriteCellSize != 0)
    throw AssetError(name + ": a sprite sheet must be a whole number of 16 x 16 cells, not " +
                     std::to_string(sheet.width) + " x " + std::to_string(sheet.height));
  const uint32_t across = sheet.width / spriteCellSize, down = sheet.height / spriteCellSize;
  ColourMapper mapper(target);
  // Finds pixel (x, y) of cell n on the sheet. With 8 cells across, cell 10 is column 2 of row 1,
  // so its pixel (3, 4) is at (35, 20).
  auto at = [&](std::size_t n, int x, int y) {
    const uint32_t sx = static_cast<uint32_t>(n % across) * spriteCellSize + x;
    const uint32_t sy = static_cast<uint32_t>(n / across) * spriteCellSize + y;
    const image::Rgba c = sheet.at(sx, sy);
    return SheetPixel{sx, sy, {c.r, c.g, c.b}, sheet.indexed ? sheet.indexed->at(sx, sy) : -1};
  };
  auto transparent = [&](const SheetPixel& p) {
    // In an indexed sheet the stored index alone decides. Another entry of the same colour stays
    // opaque.
    if (sheet.indexed) return p.storedIndex == transparentIndex;
    return sheet.at(p.x, p.y).a == 0 ||
           (transparentIndex >= 0 && mapper.lookup(p) == transparentIndex);
  };
  // The entry of pixel (x, y) of cell n, or transparentPixel.
  auto pixel = [&](std::size_t n, int x, int y) -> int {
    const SheetPixel p = at(n, x, y);
    // Transparent pixels never reach mapper.map, so their colour can be one the palette does not
    // have.
    return transparent(p) ? transparentPixel : mapper.map(p);
  };
  // Trailing blank cells are found on the sheet itself, so that only sprites take cell memory.
  std::size_t count = std::size_t{across} * down;
  auto blank = [&](std::size_t n) {
    for (int y = 0; y < spriteCellSize; ++y)
      for (int x = 0; x < spriteCellSize; ++x)
        if (!transparent(at(n, x, y))) return false;
    return true;
  };
  while (count > 1 && blank(count - 1)) --count;
  std::vector<SpriteCell> cells(count);
  for (std::size_t n = 0; n < count; ++n)
    for (int y = 0; y < spriteCellSize; ++y)
      for (int x = 0; x < spriteCellSize; ++x) cells[n][y * spriteCellSize + x] = pixel(n, x, y);
  // Called after the last pixel, so that the outcome covers the whole sheet and not just the first
  // bad colour.
  const MappingSummary done = mapper.finish(name);
  if (summary) *summary = done;
  return cells;
}

int sheetColumns(std::size_t count) {
  constexpr std::size_t maxCells = image::maxPngSide / spriteCellSize;  // 1024 across or down
  // Rounds up to the columns needed to keep the sheet within 1024 rows. 8192 sprites still give 8,
  // and 8193 give 9.
  const std::size_t columns = std::max<std::size_t>(8, (count + maxCells - 1) / maxCells);
  if (columns > maxCells)
    throw AssetError(std::to_string(count) + " sprites do not fit one sheet of at most " +
                     std::to_string(maxCells) + " x " + std::to_string(maxCells) + " cells");
  return static_cast<int>(columns);
}

image::IndexedImage spriteSheet(const std::vector<SpriteCell>& sprites,
                                const std::vector<image::Rgb>& palette) {
  // Marks the colours in use. Apart from transparentPixel, cell values must be 0 to 255, since
  // they index this array directly.
  std::array<bool, 256> used{};
  for (const SpriteCell& cell : sprites)
    for (int p : cell)
      if (p != transparentPixel) used[static_cast<std::size_t>(p)] = true;
  int transparent = 0;
  while (transparent < 256 && used[static_cast<std::size_t>(transparent)]) ++transparent;
  if (transparent == 256)
    throw AssetError("the sprites use all 256 colours, so no colour is left to mark transparency");
  // An empty list still gives a sheet of one blank row, 128 x 16 pixels, rather than an image
  // without height.
  const std::size_t count = sprites.empty() ? 1 : sprites.size();
  const uint32_t across = static_cast<uint32_t>(sheetColumns(count));
  // Rounds up so that a part-filled last row is kept: 20 sprites at 8 across take 3 rows.
  const uint32_t down = static_cast<uint32_t>((count + across - 1) / across);
  image::IndexedImage sheet;
  sheet.width = across * spriteCellSize;
  sheet.height = down * spriteCellSize;
  sheet.palette = palette;
  // Makes every possible pixel value a valid entry, even when the palette passed in is shorter.
  sheet.palette.resize(256);
  sheet.transparentIndex = transparent;
  // Starting from an all-transparent sheet means only opaque pixels need copying, and the unused
  // cells of the last row are blank, as sheetSprites expects of trailing cells.
  sheet.pixels.assign(static_cast<std::size_t>(sheet.width) * sheet.height,
                      static_cast<uint8_t>(transparent));
  for (std::size_t n = 0; n < sprites.size(); ++n) {
    const uint32_t ox = static_cast<uint32_t>(n % across) * spriteCellSize;
    const uint32_t oy = static_cast<uint32_t>(n / across) * spriteCellSize;
    for (int y = 0; y < spriteCellSize; ++y)
      for (int x = 0; x < spriteCellSize; ++x) {
        const int p = sprites[n][y * spriteCellSize + x];
        if (p != transparentPixel)
          sheet.pixels[(oy + y) * sheet.width + ox + x] = static_cast<uint8_t>(p);
      }
  }
  return sheet;
}

}  // namespace authoring
