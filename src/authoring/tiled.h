// Tiled files: tilesets (.tsx or embedded) over an indexed PNG sheet, and maps (.tmx).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "authoring/palette_map.h"
#include "image/png.h"

namespace authoring {

// What a tileset says about its image; the pixels are read by loadTileset.
struct TilesetInfo {
  std::filesystem::path source;       // the .tsx or .tmx that describes it; empty for a bare PNG
  std::vector<std::string> warnings;  // about its paths (see mapRelativePath)
  std::filesystem::path image;        // resolved against the file that names it
  int tileWidth = 16;
  int tileHeight = 16;
  int tileCount = 0;  // 0: as many as the image holds
  int columns = 0;    // 0: as many as fit across
  int margin = 0;
  int spacing = 0;
  int imageWidth = 0;  // the image's size as the tileset records it; 0 when it does not
  int imageHeight = 0;
};

// The most pixels a tile sheet may have: 2048 x 2048, room for 16384 tiles of 16 x 16 where a
// level uses 143, so a sheet with unused tiles, margins or spacing still fits, while a small
// file claiming a vast image is refused before its pixels take memory.
constexpr uint64_t maxTileSheetPixels = 2048 * 2048;

// The widest and tallest map readTmx reads, in cells: room for four times Tarnbel's 260 x 220
// either way, so a map of the wrong size still gets its faults told, while a vast one is
// refused before its layer takes memory.
constexpr int maxMapSide = 1024;
// The largest Tiled file read. Tarnbel's map is about 230 KB as CSV and 1.2 MB in the most
// verbose encoding (a <tile> element per cell).
constexpr std::size_t maxTiledFileBytes = 16u << 20;

// The 143 tiles of a level as the sheet holds them.
struct TileGraphics {
  image::ColourImage sheet;                            // the whole image, as colours
  std::vector<std::pair<uint32_t, uint32_t>> origins;  // tile t's top-left pixel on the sheet
  std::string imageName;                               // the image file, for messages
  int64_t tilesInSheet = 0;  // as the tileset counts them; only the first 143 are used
  // The stored indices, 256 a tile, for an indexed sheet (all 0 for other colour types): what
  // a sheet in the palette's own order packs to.
  std::vector<uint8_t> tiles;
};

// A file name as a map or tileset gives it (relative to that file), with each backslash read
// as a folder separator on every platform: Tiled writes "/", but a map edited by hand on
// Windows may say "music\frost.song", which Linux would take as one odd file name. Such a
// name adds a warning to `warnings` that names `what` ("the map's song property").
std::filesystem::path mapRelativePath(const std::string& value, const std::string& what,
                                      std::vector<std::string>& warnings);

// Reads a .tsx file. Throws AssetError naming the file and the fault.
TilesetInfo readTsx(const std::filesystem::path& path);

// A warning for a tileset of more tiles than a level uses (a sheet of larger tiles described
// as 16 x 16 looks like that), or "".
std::string extraTilesWarning(const TileGraphics& graphics);

// Cuts the first 143 tiles out of the tileset's image: tile t at column t % columns and row
// t / columns, the first one `margin` pixels in from the top-left corner, `spacing` pixels
// between neighbours. A tile fits only when the margin is also left on the right and at the
// bottom. A bare PNG (no .tsx) is a sheet of exactly 143 tiles of 16 x 16 without margin or
// spacing. The image may be of any colour type. Throws AssetError on a tile size other than
// 16 x 16, a negative value, a margin or column count that does not fit the image (naming the
// file that says so), fewer than 143 tiles, a bare sheet of another size (naming its size and
// what it looks like), or an image that cannot be read or has more than maxTileSheetPixels.
TileGraphics loadTileset(const TilesetInfo& info);
TileGraphics loadTileGraphics(const std::filesystem::path& tsxOrPng);

// The 143 tiles as entries of `target`'s palette, 256 a tile, found colour by colour (see
// ColourMapper); alpha is ignored, since a tile has no transparent colour. Throws AssetError
// naming the image when colours are not in the palette, unless target.nearest; `summary`, if
// given, says what was moved.
std::vector<uint8_t> tileEntries(const TileGraphics& graphics, const ColourTarget& target,
                                 MappingSummary* summary = nullptr);

struct TiledMap {
  int width = 0;
  int height = 0;
  // Tile numbers by cell, row by row: GID - firstgid + 1, so 0 (Tiled's empty cell) and
  // numbers past the tileset are kept for the caller to judge.
  std::vector<uint32_t> tiles;
  std::vector<uint32_t> gids;  // the layer's GIDs as stored, for diagnosing a wrong firstgid
  int firstGid = 1;
  TilesetInfo tileset;            // external (resolved) or embedded
  std::filesystem::path palette;  // the map's "palette" file property, if any (resolved)
  // About its paths and its tileset's (see mapRelativePath), for the map's report.
  std::vector<std::string> warnings;
};

// Reads an orthogonal, finite .tmx with one tileset and one tile layer, in CSV, XML or base64
// (uncompressed, zlib or gzip) encoding. Flipped or rotated GIDs, and anything else it cannot
// represent, throw AssetError naming the file, and the cell where a cell is at fault.
TiledMap readTmx(const std::filesystem::path& path);

// Writes a tileset of `tileCount` tiles of 16 x 16 over `imageFile` (relative to the .tsx).
void writeTsx(const std::filesystem::path& path, const std::string& imageFile, int columns,
              int imageWidth, int imageHeight, int tileCount);

// What a map holds beside its tile layer: more file properties (name, file relative to the
// .tmx), string properties (name, text), and object layers as XML, how many, and the object
// ids they use.
struct TmxExtras {
  std::vector<std::pair<std::string, std::string>> fileProperties;
  std::vector<std::pair<std::string, std::string>> properties;
  std::string objectLayers;
  int objectLayerCount = 1;  // when objectLayers is not empty
  int objectCount = 0;
};

// A string property as Tiled writes it, on a line of its own after `indent`: a text of one
// line as its value attribute, one of several lines as the element's own text, so that the
// map's reader gives back every character (tabs and carriage returns written as references,
// which XML would otherwise turn into spaces or line breaks).
std::string propertyXml(const std::string& name, const std::string& text,
                        const std::string& indent);

// Writes a 260 x 220 map with CSV data using the tileset at `tsxFile` with firstgid 1, and
// `paletteFile` (if not empty) as its "palette" property; both relative to the .tmx. The
// object layers of `extras` follow the tile layer, as layer 2 on.
void writeTmx(const std::filesystem::path& path, const std::vector<uint8_t>& map, int width,
              int height, const std::string& tsxFile, const std::string& paletteFile,
              const TmxExtras& extras = {});

// The palette text file: "tarnbel-palette 1", then 256 lines "R G B" of 6-bit DAC values.
std::string paletteText(const uint8_t* dac6bit);
// `s` with &, <, > and " written as entities, for an XML attribute or an HTML text.
std::string xmlEscape(const std::string& s);
std::vector<uint8_t> readPaletteText(const std::filesystem::path& path);

}  // namespace authoring
