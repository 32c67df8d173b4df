// Tiled files: tilesets (.tsx or embedded) over an indexed PNG sheet, and maps (.tmx).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "image/png.h"

namespace assets {

// What a tileset says about its image; the pixels are read by loadTileset.
struct TilesetInfo {
  std::filesystem::path source;  // the .tsx or .tmx that describes it; empty for a bare PNG
  std::filesystem::path image;   // resolved against the file that names it
  int tileWidth = 16;
  int tileHeight = 16;
  int tileCount = 0;  // 0: as many as the image holds
  int columns = 0;    // 0: as many as fit across
  int margin = 0;
  int spacing = 0;
};

// The most pixels a tile sheet may have: 2048 x 2048, room for 16384 tiles of 16 x 16 where a
// level uses 143, so a sheet with unused tiles, margins or spacing still fits, while a small
// file claiming a vast image is refused before its pixels take memory.
constexpr uint64_t maxTileSheetPixels = 2048 * 2048;

// The 143 tiles of a level, 256 palette indices each, and the sheet's palette.
struct TileGraphics {
  std::vector<uint8_t> tiles;
  std::vector<image::Rgb> palette;
};

// Reads a .tsx file. Throws AssetError naming the file and the fault.
TilesetInfo readTsx(const std::filesystem::path& path);

// Cuts the first 143 tiles out of the tileset's image: tile t at column t % columns and row
// t / columns, the first one `margin` pixels in from the top-left corner, `spacing` pixels
// between neighbours. A tile fits only when the margin is also left on the right and at the
// bottom. A bare PNG (no .tsx) is a sheet of 16 x 16 tiles without margin or spacing. Throws
// AssetError on a tile size other than 16 x 16, a negative value, a margin or column count
// that does not fit the image (naming the file that says so), fewer than 143 tiles, or an
// image that cannot be read or has more than maxTileSheetPixels pixels.
TileGraphics loadTileset(const TilesetInfo& info);
TileGraphics loadTileGraphics(const std::filesystem::path& tsxOrPng);

struct TiledMap {
  int width = 0;
  int height = 0;
  // Tile numbers by cell, row by row: GID - firstgid + 1, so 0 (Tiled's empty cell) and
  // numbers past the tileset are kept for the caller to judge.
  std::vector<uint32_t> tiles;
  TilesetInfo tileset;            // external (resolved) or embedded
  std::filesystem::path palette;  // the map's "palette" file property, if any (resolved)
};

// Reads an orthogonal, finite .tmx with one tileset and one tile layer, in CSV, XML or base64
// (uncompressed, zlib or gzip) encoding. Flipped or rotated GIDs, and anything else it cannot
// represent, throw AssetError naming the file, and the cell where a cell is at fault.
TiledMap readTmx(const std::filesystem::path& path);

// Writes a tileset of `tileCount` tiles of 16 x 16 over `imageFile` (relative to the .tsx).
void writeTsx(const std::filesystem::path& path, const std::string& imageFile, int columns,
              int imageWidth, int imageHeight, int tileCount);

// Writes a 260 x 220 map with CSV data using the tileset at `tsxFile` with firstgid 1, and
// `paletteFile` (if not empty) as its "palette" property; both relative to the .tmx.
void writeTmx(const std::filesystem::path& path, const std::vector<uint8_t>& map, int width,
              int height, const std::string& tsxFile, const std::string& paletteFile);

// The palette text file: "tarnbel-palette 1", then 256 lines "R G B" of 6-bit DAC values.
std::string paletteText(const uint8_t* dac6bit);
std::vector<uint8_t> readPaletteText(const std::filesystem::path& path);

}  // namespace assets
