// Reading and writing Tiled's tileset and map files with pugixml and zlib.
#include "authoring/tiled.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <pugixml.hpp>
#include <sstream>

#include "authoring/asset_files.h"
#include "files/names.h"
#include "graphics/file_look.h"
#include "graphics/level.h"

namespace authoring {
namespace {

// Reads Tiled's map and tileset files into plain structs, loads the tile pictures they name, and
// writes such files and palette text back. readTmx checks the map's settings first, then gets its
// tileset from the map itself or through readTsx, and last its cells through readLayerData.
// loadTileset takes the resulting TilesetInfo, opens the image and works out where each tile lies;
// tileEntries then turns those pixels into palette entries. Bad input ends in an AssetError,
// mostly by way of fail, while backslashes in paths only add to the warnings carried in the
// structs.
constexpr uint32_t flipBits = 0xF0000000u;  // horizontal, vertical, diagonal, hexagonal 120

// Puts the file's name before the message and does not return, so the checks below need no else
// branch after a call.
[[noreturn]] void fail(const std::filesystem::path& file, const std::string& what) {
  throw AssetError(file.string() + ": " + what);
}

// The nodes of a pugixml document are only handles into it, so callers must keep the returned
// document alive while they use any of its nodes.
pugi::xml_document loadXml(const std::filesystem::path& path) {
  const std::vector<uint8_t> bytes = readFileBytes(path, maxTiledFileBytes);
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_buffer(bytes.data(), bytes.size());
  if (!parsed) {
    // The content is looked at only after parsing has failed. A picture given by mistake is then
    // named for what it is, while text and XML get the parser's reason and byte position, which
    // help in mending them.
    const std::string kind = graphics::describeContent(bytes);
    if (kind != "a Tiled map" && kind != "a Tiled tileset" && kind != "an XML file" &&
        kind != "a text file")
      fail(path, "is " + kind + ", not a Tiled file (XML)");
    fail(path, std::string("not well-formed XML (") + parsed.description() + " at byte " +
                   std::to_string(parsed.offset) + ")");
  }
  return doc;
}

// The fallback stands in for a missing attribute only. One that is present but malformed fails
// even when a fallback is given, and with std::nullopt the attribute is required.
int intAttribute(const std::filesystem::path& file, const pugi::xml_node& node, const char* name,
                 std::optional<int> fallback) {
  const pugi::xml_attribute a = node.attribute(name);
  if (!a) {
    if (fallback) return *fallback;
    fail(file, std::string("<") + node.name() + "> has no " + name + " attribute");
  }
  const std::string text = a.value();
  int value = 0;
  // The number must fill the whole text. "16px" stops at the p, and an empty text, a leading space
  // or a value too big for an int is refused as well. Negative numbers pass, so callers check
  // their own ranges.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size())
    fail(file, std::string("<") + node.name() + "> " + name + "=\"" + text + "\" is not a number");
  return value;
}

// Serves both a .tsx and a tileset embedded in a map. In each case `file` is the file holding the
// node, which gives the folder for the image path and the name in messages.
TilesetInfo tilesetFromNode(const std::filesystem::path& file, const pugi::xml_node& ts) {
  TilesetInfo info;
  info.source = file;
  info.tileWidth = intAttribute(file, ts, "tilewidth", std::nullopt);
  info.tileHeight = intAttribute(file, ts, "tileheight", std::nullopt);
  // For the counts and the image size, 0 means not stated, and loadTileset then works from the
  // picture. For margin and spacing, 0 is the real default.
  info.tileCount = intAttribute(file, ts, "tilecount", 0);
  info.columns = intAttribute(file, ts, "columns", 0);
  info.margin = intAttribute(file, ts, "margin", 0);
  info.spacing = intAttribute(file, ts, "spacing", 0);
  // Looks for an image directly under the tileset. In a collection each tile has its own image one
  // level deeper, so none is found here.
  const pugi::xml_node img = ts.child("image");
  if (!img)
    fail(file, "the tileset has no <image> (collections of single images are not supported)");
  const std::string source = img.attribute("source").value();
  if (source.empty()) fail(file, "the tileset's <image> has no source");
  info.imageWidth = intAttribute(file, img, "width", 0);
  info.imageHeight = intAttribute(file, img, "height", 0);
  // The image path is relative to the folder of the describing file, not to the working directory.
  // An absolute path replaces that folder when the two are joined.
  info.image =
      file.parent_path() /
      mapRelativePath(source,
                      (file.extension() == ".tmx" ? std::string("the map's tileset image")
                                                  : file.filename().string() + ": its image"),
                      info.warnings);
  return info;
}

// Each character adds 6 bits, and a byte leaves as soon as 8 are waiting. For "TWFu", T is 19 and
// W is 22, which makes 12 bits; the upper 8 are 77, the letter M, and 4 bits wait for the next
// character.
std::vector<uint8_t> base64Decode(const std::filesystem::path& file, const std::string& text) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  std::vector<uint8_t> out;
  uint32_t bits = 0;
  int count = 0;
  bool padding = false;
  for (char c : text) {
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
    // Padding only marks the end: any further data character is then damage. Bits left over are
    // dropped, and the size checks in readLayerData and inflateLayer notice missing bytes.
    if (c == '=') {
      padding = true;
      continue;
    }
    const int v = value(c);
    if (v < 0 || padding) fail(file, "the layer's base64 data is damaged");
    // Old bits run off the top of the 32-bit value without harm, as at most 12 of the lowest are
    // still needed.
    bits = (bits << 6) | static_cast<uint32_t>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out.push_back(static_cast<uint8_t>((bits >> count) & 0xFF));
    }
  }
  return out;
}

// Inflates zlib or gzip data (auto-detected) to exactly `expected` bytes.
std::vector<uint8_t> inflateLayer(const std::filesystem::path& file, const std::vector<uint8_t>& in,
                                  std::size_t expected) {
  // A map of 260 x 220 has 57200 cells of 4 bytes, so 228800 bytes are expected and the buffer
  // holds 228801. The fixed size also bounds the memory that a small but highly compressed input
  // can claim.
  std::vector<uint8_t> out(expected + 1);  // one spare byte tells a too-long stream
  z_stream z{};
  if (inflateInit2(&z, 15 + 32) != Z_OK) fail(file, "cannot start decompression");
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  // One call is enough because all the input and all the room for output are present from the
  // start.
  const int rc = inflate(&z, Z_FINISH);
  const std::size_t produced = out.size() - z.avail_out;
  // Released before the checks, because fail throws and nothing else would free zlib's state.
  inflateEnd(&z);
  // This comes before the test of rc: a stream that is too long fills the buffer without reaching
  // its end, and would otherwise be reported as damaged.
  if (produced == out.size())
    fail(file, "the layer's compressed data holds more than the " + std::to_string(expected) +
                   " bytes the map's cells need");
  if (rc != Z_STREAM_END) fail(file, "the layer's compressed data is damaged or truncated");
  if (produced != expected)
    fail(file, "the layer's data holds " + std::to_string(produced) + " bytes, needs " +
                   std::to_string(expected));
  out.resize(expected);
  return out;
}

// Gives column, then row, both from 0. With a width of 260, index 265 is cell (5, 1). The width
// must not be 0.
std::string cellName(std::size_t index, int width) {
  return "cell (" + std::to_string(index % static_cast<std::size_t>(width)) + ", " +
         std::to_string(index / static_cast<std::size_t>(width)) + ")";
}

// Returns exactly width * height GIDs, row by row, or fails. The values are as stored, flip bits
// included; readTmx interprets them. It must also have checked both sides for being positive,
// because they size the data and divide in cellName.
std::vector<uint32_t> readLayerData(const std::filesystem::path& file, const pugi::xml_node& data,
                                    int width, int height) {
  const std::size_t cells = static_cast<std::size_t>(width) * height;
  const std::string encoding = data.attribute("encoding").value();
  const std::string compression = data.attribute("compression").value();
  if (data.child("chunk")) fail(file, "chunked layer data (an infinite map) is not supported");
  std::vector<uint32_t> gids;
  if (encoding == "csv") {
    if (!compression.empty()) fail(file, "CSV data cannot be compressed");
    const std::string text = data.child_value();
    std::size_t i = 0;
    // Each turn reads one number and the comma after it. A comma after the last value is accepted,
    // but two in a row leave no digits between them and fail.
    while (i < text.size()) {
      while (i < text.size() &&
             (text[i] == ' ' || text[i] == '\n' || text[i] == '\r' || text[i] == '\t'))
        ++i;
      if (i == text.size()) break;
      std::size_t j = i;
      while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
      uint64_t v = 0;
      // Ten digits are enough for any 32-bit value and cannot overflow the 64-bit sum. The test
      // below then refuses 4294967296 and above.
      if (j == i || j - i > 10) fail(file, "bad CSV value near " + cellName(gids.size(), width));
      for (std::size_t k = i; k < j; ++k) v = v * 10 + static_cast<uint64_t>(text[k] - '0');
      if (v > 0xFFFFFFFFu) fail(file, "CSV value too large at " + cellName(gids.size(), width));
      // Tested before storing, so a layer that is too long stops at its first extra value instead
      // of using more memory.
      if (gids.size() == cells)
        fail(file, "the layer has more than " + std::to_string(cells) + " values");
      gids.push_back(static_cast<uint32_t>(v));
      while (j < text.size() &&
             (text[j] == ' ' || text[j] == '\n' || text[j] == '\r' || text[j] == '\t'))
        ++j;
      // Only a comma or the end of the text may follow a number, so "1 2" is refused rather than
      // read as 12 or as two cells.
      if (j < text.size()) {
        if (text[j] != ',') fail(file, "bad CSV value near " + cellName(gids.size(), width));
        ++j;
      }
      i = j;
    }
  } else if (encoding == "base64") {
    std::vector<uint8_t> raw = base64Decode(file, data.child_value());
    if (compression == "zlib" || compression == "gzip") {
      raw = inflateLayer(file, raw, cells * 4);
    } else if (!compression.empty()) {
      fail(file, "layer compression \"" + compression +
                     "\" is not supported (use CSV, or base64 with zlib)");
    }
    // Compressed data has already been held to this length by inflateLayer, so this catches plain
    // base64 of the wrong size before the loop below indexes it.
    if (raw.size() != cells * 4)
      fail(file, "the layer's data holds " + std::to_string(raw.size()) + " bytes, needs " +
                     std::to_string(cells * 4));
    // GIDs are stored lowest byte first. Putting them together byte by byte gives the same result
    // on any machine: 5, 1, 0, 0 is 261.
    for (std::size_t k = 0; k < cells; ++k)
      gids.push_back(static_cast<uint32_t>(raw[4 * k]) |
                     static_cast<uint32_t>(raw[4 * k + 1]) << 8 |
                     static_cast<uint32_t>(raw[4 * k + 2]) << 16 |
                     static_cast<uint32_t>(raw[4 * k + 3]) << 24);
  } else if (encoding.empty()) {
    // In the plain XML form each cell is an element, and one without a gid counts as 0, an empty
    // cell.
    for (const pugi::xml_node& tile : data.children("tile")) {
      if (gids.size() == cells)
        fail(file, "the layer has more than " + std::to_string(cells) + " tiles");
      gids.push_back(tile.attribute("gid").as_uint(0));
    }
  } else {
    fail(file, "layer encoding \"" + encoding + "\" is not supported");
  }
  // The branches above refuse extra cells, so for CSV and XML this is where a layer that is too
  // short is found.
  if (gids.size() != cells)
    fail(file, "the layer has " + std::to_string(gids.size()) + " cells, needs " +
                   std::to_string(cells) + " for its " + std::to_string(width) + " x " +
                   std::to_string(height));
  return gids;
}

}  // namespace

// Makes a Tiled path usable on every platform. A value with backslashes is converted and adds one
// warning to the caller's list, with `what` naming the setting it came from; any other value
// passes without one.
std::filesystem::path mapRelativePath(const std::string& value, const std::string& what,
                                      std::vector<std::string>& warnings) {
  if (value.find('\\') == std::string::npos) return files::pathOf(value);
  std::string forward = value;
  std::replace(forward.begin(), forward.end(), '\\', '/');
  warnings.push_back(what + " \"" + value +
                     "\" separates its folders with backslashes: read as \"" + forward +
                     "\" (Tiled writes /, which every platform reads)");
  return files::pathOf(forward);
}

// The result holds copies of the values, so the document can go when this returns. If the file
// turns out to be a map, the message says so.
TilesetInfo readTsx(const std::filesystem::path& path) {
  const pugi::xml_document doc = loadXml(path);
  const pugi::xml_node ts = doc.child("tileset");
  if (!ts)
    fail(path, std::string("not a Tiled tileset (no <tileset> element)") +
                   (doc.child("map") ? "; it is a Tiled map" : ""));
  return tilesetFromNode(path, ts);
}

namespace {

// Why a bare sheet is not the 143 tiles of 16 x 16 a level needs, or "" when it is.
std::string bareSheetFault(uint32_t width, uint32_t height) {
  const std::string size = std::to_string(width) + " x " + std::to_string(height) + " pixels";
  const std::string wanted =
      "a level's sheet holds exactly 143 tiles of 16 x 16 (11 across and 13 down is 176 x 208 "
      "pixels; on any other sheet a .tsx can say where they are)";
  // Only the product counts. Since 143 is 11 x 13, a sheet of 13 across and 11 down passes too, as
  // does a single row or column.
  if (width % 16 == 0 && height % 16 == 0 && (width / 16) * (height / 16) == 143) return "";
  std::string fault;
  if (width % 16 != 0 || height % 16 != 0)
    fault = "the sheet is " + size + ", not a whole number of 16 x 16 tiles; " + wanted;
  else
    fault = "the sheet is " + size + ", " + std::to_string(width / 16) + " x " +
            std::to_string(height / 16) + " = " + std::to_string((width / 16) * (height / 16)) +
            ((width / 16) * (height / 16) == 1 ? " tile" : " tiles") + " of 16 x 16; " + wanted;
  // Looks for a sheet drawn at a larger scale. One of 352 x 416 holds 572 tiles at 16 but 11 x 13
  // = 143 at 32, so the message suggests scaling it. The area allows one such size at most, hence
  // the break.
  for (uint32_t side = 17; side <= 256; ++side)
    if (width % side == 0 && height % side == 0 && (width / side) * (height / side) == 143) {
      fault += ". It holds 143 tiles of " + std::to_string(side) + " x " + std::to_string(side) +
               ": scale it to 16 x 16 tiles";
      break;
    }
  return fault;
}

}  // namespace

// Loads the picture and finds the top left corner of each tile a level needs. All geometry is
// checked before the first tile is cut, so the copying loop at the end needs no bounds tests of
// its own.
TileGraphics loadTileset(const TilesetInfo& info) {
  const std::string name = info.image.string();
  // Messages blame the file that states the geometry. A bare picture has no such file, so its own
  // name is used.
  const std::filesystem::path& described = info.source.empty() ? info.image : info.source;
  if (info.tileWidth != 16 || info.tileHeight != 16)
    fail(described, "tiles are " + std::to_string(info.tileWidth) + " x " +
                        std::to_string(info.tileHeight) + ", Tarnbel's are 16 x 16");
  // Refused early because the sums below rely on it: a spacing of 0 or more keeps step at 16 or
  // above, so it can be divided by.
  if (info.margin < 0 || info.spacing < 0 || info.columns < 0 || info.tileCount < 0)
    fail(described, "negative tileset geometry");
  TileGraphics out;
  out.imageName = name;
  try {
    out.sheet = image::readPngColours(name, maxTileSheetPixels);
  } catch (const image::PngTooLarge& e) {
    throw AssetError(std::string(e.what()) + ": a level's 143 tiles need far less");
  } catch (const image::PngError& e) {
    throw AssetError(e.what());
  }
  const image::ColourImage& sheet = out.sheet;
  // Tiled records the image's size; a sheet scaled since would have its tiles cut at the
  // old places, every one of them the wrong picture.
  if ((info.imageWidth > 0 && static_cast<uint32_t>(info.imageWidth) != sheet.width) ||
      (info.imageHeight > 0 && static_cast<uint32_t>(info.imageHeight) != sheet.height))
    fail(described, "the tileset was made for a " + std::to_string(info.imageWidth) + " x " +
                        std::to_string(info.imageHeight) + " image, but " +
                        info.image.filename().string() + " is " + std::to_string(sheet.width) +
                        " x " + std::to_string(sheet.height) +
                        ": its tiles would be cut at the wrong places\n  hint: draw the sheet "
                        "at its tileset's size (tiles of 16 x 16), or open the tileset in Tiled "
                        "and set its image again");
  // With no description, the sheet must be exactly the 143 tiles. A described sheet may have gaps,
  // a margin or spare tiles, and is judged by the checks that follow.
  if (info.source.empty()) {
    const std::string fault = bareSheetFault(sheet.width, sheet.height);
    if (!fault.empty()) fail(info.image, fault);
  }
  // In 64 bits: a margin or spacing near the int limit must not wrap into a small number.
  const int64_t margin = info.margin, spacing = info.spacing, step = 16 + spacing;
  const std::string imageText = std::to_string(sheet.width) + " x " + std::to_string(sheet.height) +
                                " image " + info.image.filename().string();
  // After this there is room for at least one tile each way, so neither fit below can be 0.
  if (2 * margin + 16 > int64_t{sheet.width} || 2 * margin + 16 > int64_t{sheet.height})
    fail(described, "the " + imageText + " has no room for a 16 x 16 tile inside a margin of " +
                        std::to_string(margin));
  // The last tile has no gap after it, so one spacing is added before dividing. With margin 1 and
  // spacing 1, a width of 188 gives (188 - 2 + 1) / 17 = 11 tiles.
  auto fit = [&](uint32_t size) { return (int64_t{size} - 2 * margin + spacing) / step; };
  const int64_t fitAcross = fit(sheet.width), fitDown = fit(sheet.height);
  if (info.columns > fitAcross)
    fail(described, std::to_string(info.columns) + " columns do not fit the " + imageText +
                        " (room for " + std::to_string(fitAcross) + " with margin " +
                        std::to_string(margin) + " and spacing " + std::to_string(spacing) + ")");
  // The stated number of columns wins even if more would fit, because it decides where each row of
  // tiles ends and so which number each picture has.
  const int64_t columns = info.columns > 0 ? info.columns : fitAcross;
  int64_t available = columns * fitDown;
  // A stated tile count can only lower the total. It cannot promise tiles that the picture has no
  // room for.
  if (info.tileCount > 0) available = std::min<int64_t>(available, info.tileCount);
  if (available < graphics::tileCount)
    fail(described, "the " + imageText + " holds " + std::to_string(available) +
                        " tiles of 16 x 16" +
                        (margin || spacing ? " with margin " + std::to_string(margin) +
                                                 " and spacing " + std::to_string(spacing)
                                           : "") +
                        ", needs " + std::to_string(graphics::tileCount));
  out.tilesInSheet = available;
  // For a sheet that is not indexed these bytes stay 0, because it has no stored entries to copy.
  // tileEntries works for both kinds.
  out.tiles.assign(graphics::tileSetBytes, 0);
  for (int t = 0; t < graphics::tileCount; ++t) {
    // With 11 columns, margin 1 and spacing 1, tile 12 is in column 1 of row 1, so its corner is
    // at (18, 18).
    const auto ox = static_cast<uint32_t>(margin + (t % columns) * step);
    const auto oy = static_cast<uint32_t>(margin + (t / columns) * step);
    out.origins.emplace_back(ox, oy);
    if (!sheet.indexed) continue;
    for (uint32_t y = 0; y < 16; ++y)
      for (uint32_t x = 0; x < 16; ++x)
        out.tiles[static_cast<std::size_t>(t) * 256 + y * 16 + x] =
            sheet.indexed->at(ox + x, oy + y);
  }
  return out;
}

// A path ending in exactly .tsx is read as a tileset, and any other is opened as a picture.
// Leaving the source empty is what makes loadTileset apply the rules for a bare sheet.
TileGraphics loadTileGraphics(const std::filesystem::path& tsxOrPng) {
  if (tsxOrPng.extension() == ".tsx") return loadTileset(readTsx(tsxOrPng));
  TilesetInfo bare;
  bare.image = tsxOrPng;
  return loadTileset(bare);
}

// Spare tiles are no fault, so the text is returned for the caller to show. An empty string means
// there is nothing to say.
std::string extraTilesWarning(const TileGraphics& graphics) {
  if (graphics.tilesInSheet <= graphics::tileCount) return "";
  return "the tileset holds " + std::to_string(graphics.tilesInSheet) +
         " tiles of 16 x 16; a level takes the first 143 and drops the rest (if the sheet's "
         "tiles are larger, draw them at 16 x 16)";
}

// Goes back to the sheet's colours at the origins found by loadTileset instead of using
// graphics.tiles, whose bytes are the picture's own indices and need not match the target palette.
std::vector<uint8_t> tileEntries(const TileGraphics& graphics, const ColourTarget& target,
                                 MappingSummary* summary) {
  ColourMapper mapper(target);
  std::vector<uint8_t> out(graphics::tileSetBytes);
  const image::ColourImage& sheet = graphics.sheet;
  for (std::size_t t = 0; t < graphics.origins.size(); ++t) {
    const auto [ox, oy] = graphics.origins[t];
    for (uint32_t y = 0; y < 16; ++y)
      for (uint32_t x = 0; x < 16; ++x) {
        const image::Rgba c = sheet.at(ox + x, oy + y);
        SheetPixel p{ox + x,
                     oy + y,
                     {c.r, c.g, c.b},
                     sheet.indexed ? sheet.indexed->at(ox + x, oy + y) : -1};
        // Tiles lie one after another, 256 bytes each, row by row: pixel (3, 1) of tile 2 is byte
        // 2 * 256 + 16 + 3 = 531.
        out[t * 256 + y * 16 + x] = mapper.map(p);
      }
  }
  // The mapper is asked for its result only when every tile has passed through it, so the summary
  // speaks for the whole set.
  const MappingSummary done = mapper.finish(graphics.imageName);
  if (summary) *summary = done;
  return out;
}

// Settings are checked before the layer's data, so a map of the wrong kind is refused with a plain
// reason instead of a complaint about its cells. The first fault ends the read.
TiledMap readTmx(const std::filesystem::path& path) {
  const pugi::xml_document doc = loadXml(path);
  const pugi::xml_node map = doc.child("map");
  if (!map)
    fail(path, std::string("not a Tiled map (no <map> element)") +
                   (doc.child("tileset") ? "; it is a Tiled tileset" : ""));
  const std::string orientation = map.attribute("orientation").value();
  if (!orientation.empty() && orientation != "orthogonal")
    fail(path, "the map is " + orientation + ", Tarnbel's maps are orthogonal");
  if (map.attribute("infinite").as_int(0) != 0)
    fail(path,
         "infinite maps are not supported\n  hint: in Tiled, untick Infinite in the map's "
         "properties, then set the map size to 260 x 220 (Map > Resize Map)");
  TiledMap out;
  out.width = intAttribute(path, map, "width", std::nullopt);
  out.height = intAttribute(path, map, "height", std::nullopt);
  // Refused before the layer is read: a vast map's data would cost memory for nothing.
  if (out.width <= 0 || out.height <= 0 || out.width > maxMapSide || out.height > maxMapSide)
    fail(path, "the map is " + std::to_string(out.width) + " x " + std::to_string(out.height) +
                   " cells; Tarnbel's is 260 x 220, and at most " + std::to_string(maxMapSide) +
                   " across and down are read");
  const int tw = intAttribute(path, map, "tilewidth", 16),
            th = intAttribute(path, map, "tileheight", 16);
  if (tw != 16 || th != 16)
    fail(path, "the map's cells are " + std::to_string(tw) + " x " + std::to_string(th) +
                   ", Tarnbel's are 16 x 16");

  auto tilesets = map.children("tileset");
  // With one tileset, a single firstgid is enough to turn every GID into a tile number.
  if (const auto n = std::distance(tilesets.begin(), tilesets.end()); n != 1)
    fail(path, "the map needs exactly one tileset, it has " + std::to_string(n) +
                   "\n  hint: draw the whole map with the one 143-tile tileset and remove the "
                   "others from the map (Map > Remove Tileset)");
  const pugi::xml_node ts = *tilesets.begin();
  const int firstGid = intAttribute(path, ts, "firstgid", std::nullopt);
  if (firstGid < 1) fail(path, "the tileset's firstgid must be 1 or more");
  const std::string source = ts.attribute("source").value();
  // Without a source the tileset is embedded, and its image path is then relative to the map.
  // Otherwise it is relative to the .tsx, which can be in another folder.
  if (source.empty()) {
    out.tileset = tilesetFromNode(path, ts);
  } else {
    const std::filesystem::path tsx =
        path.parent_path() / mapRelativePath(source, "the map's tileset source", out.warnings);
    // The fault is thrown again with the map's name in front, so a user who opened only the map
    // learns which of its files is at fault.
    try {
      out.tileset = readTsx(tsx);
    } catch (const AssetError& e) {
      fail(path, std::string("its tileset: ") + e.what());
    }
  }
  // Copied up so that callers find all warnings in one list, those about the tileset's image
  // included.
  out.warnings.insert(out.warnings.end(), out.tileset.warnings.begin(), out.tileset.warnings.end());

  // A property with an empty value counts as not set. If several are named palette, the last with
  // a value is used.
  for (const pugi::xml_node& p : map.child("properties").children("property"))
    if (std::string(p.attribute("name").value()) == "palette" && *p.attribute("value").value())
      out.palette =
          path.parent_path() /
          mapRelativePath(p.attribute("value").value(), "the map's palette property", out.warnings);

  auto layers = map.children("layer");
  if (const auto n = std::distance(layers.begin(), layers.end()); n != 1)
    fail(path, "the map needs exactly one tile layer, it has " + std::to_string(n) +
                   "\n  hint: merge the tile layers into one (Layer > Merge Layer Down) or "
                   "remove the extra ones");
  const pugi::xml_node layer = *layers.begin();
  const pugi::xml_node data = layer.child("data");
  if (!data) fail(path, "the tile layer has no <data>");
  // A layer that gives no size takes the map's. A different one is refused because cells are
  // numbered by width, and a wrong width would shear every row after the first.
  const int lw = intAttribute(path, layer, "width", out.width),
            lh = intAttribute(path, layer, "height", out.height);
  if (lw != out.width || lh != out.height)
    fail(path, "the tile layer is " + std::to_string(lw) + " x " + std::to_string(lh) +
                   " cells, but the map says " + std::to_string(out.width) + " x " +
                   std::to_string(out.height) +
                   " (Tarnbel's is 260 x 220)\n  hint: resize the map in "
                   "Tiled (Map > Resize Map), which resizes its layers with it, rather than "
                   "editing its width and height");
  out.gids = readLayerData(path, data, out.width, out.height);
  out.firstGid = firstGid;
  const std::vector<uint32_t>& gids = out.gids;
  out.tiles.resize(gids.size());
  for (std::size_t i = 0; i < gids.size(); ++i) {
    // Tested before the subtraction below, since Tiled keeps these flags in the top bits of the
    // GID. Tile 5 flipped horizontally is 2147483653, which would otherwise pass for a huge tile
    // number.
    if (gids[i] & flipBits)
      fail(path, cellName(i, out.width) + " holds a flipped or rotated tile (GID " +
                     std::to_string(gids[i]) +
                     "); Tarnbel draws tiles only as they are, so make a tile for it");
    // Tile numbers start at 1 whatever the firstgid, and 0 stays an empty cell. With a firstgid of
    // 10, GID 12 becomes 3.
    out.tiles[i] = gids[i] == 0 ? 0 : gids[i] - static_cast<uint32_t>(firstGid) + 1;
    // A GID below firstgid belongs to no tile, and the unsigned subtraction has just wrapped to a
    // huge number, so the cell is made empty. out.gids still has the original value.
    if (gids[i] != 0 && gids[i] < static_cast<uint32_t>(firstGid)) out.tiles[i] = 0;
  }
  return out;
}

// Writes no margin or spacing, which tilesetFromNode then reads as 0, so the sheet must have its
// tiles edge to edge. The image size goes in so that loadTileset can tell if the picture is scaled
// later.
void writeTsx(const std::filesystem::path& path, const std::string& imageFile, int columns,
              int imageWidth, int imageHeight, int tileCount) {
  std::ostringstream s;
  s << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    << "<tileset version=\"1.10\" name=\"" << path.stem().string()
    << "\" tilewidth=\"16\" tileheight=\"16\" tilecount=\"" << tileCount << "\" columns=\""
    << columns << "\">\n <image source=\"" << imageFile << "\" width=\"" << imageWidth
    << "\" height=\"" << imageHeight << "\"/>\n</tileset>\n";
  writeTextFile(path, s.str());
}

// `map` must hold at least width * height bytes, row by row. They are written directly as GIDs:
// with firstgid 1, readTmx's conversion gives each byte back unchanged.
void writeTmx(const std::filesystem::path& path, const std::vector<uint8_t>& map, int width,
              int height, const std::string& tsxFile, const std::string& paletteFile,
              const TmxExtras& extras) {
  std::ostringstream s;
  // The world layer has id 1, and object layers count only when their text is present. With two of
  // them layers is 3 and the next free id 4, which Tiled gives to the next layer added.
  const int layers = 1 + (extras.objectLayers.empty() ? 0 : extras.objectLayerCount);
  s << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    << "<map version=\"1.10\" orientation=\"orthogonal\" renderorder=\"right-down\" width=\""
    << width << "\" height=\"" << height
    << "\" tilewidth=\"16\" tileheight=\"16\" infinite=\"0\" nextlayerid=\"" << layers + 1
    << "\" nextobjectid=\"" << extras.objectCount + 1 << "\">\n";
  std::vector<std::pair<std::string, std::string>> properties;
  if (!paletteFile.empty()) properties.emplace_back("palette", paletteFile);
  properties.insert(properties.end(), extras.fileProperties.begin(), extras.fileProperties.end());
  // The element is left out when there is nothing to put in it. The palette comes first among the
  // file properties.
  if (!properties.empty() || !extras.properties.empty()) {
    s << " <properties>\n";
    for (const auto& [name, file] : properties)
      s << "  <property name=\"" << name << "\" type=\"file\" value=\"" << file << "\"/>\n";
    for (const auto& [name, text] : extras.properties) s << propertyXml(name, text, "  ");
    s << " </properties>\n";
  }
  s << " <tileset firstgid=\"1\" source=\"" << tsxFile << "\"/>\n"
    << " <layer id=\"1\" name=\"world\" width=\"" << width << "\" height=\"" << height << "\">\n"
    << "  <data encoding=\"csv\">\n";
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) {
      // The cast matters, as a uint8_t would be written as a character instead of a number.
      s << static_cast<int>(map[static_cast<std::size_t>(r) * width + c]);
      // Every cell but the very last has a comma, also at the end of a row. A 3 x 2 map reads
      // "1,2,3," and then "4,5,6", and readLayerData skips the line ends.
      if (r + 1 < height || c + 1 < width) s << ',';
    }
    s << '\n';
  }
  s << "</data>\n </layer>\n" << extras.objectLayers << "</map>\n";
  writeTextFile(path, s.str());
}

// `dac` must point to 768 bytes, three for each of the 256 entries. They are written as they are,
// without scaling, and readPaletteText reads the same numbers back.
std::string paletteText(const uint8_t* dac) {
  std::ostringstream s;
  s << "tarnbel-palette 1\n";
  for (int i = 0; i < 256; ++i)
    s << static_cast<int>(dac[3 * i]) << ' ' << static_cast<int>(dac[3 * i + 1]) << ' '
      << static_cast<int>(dac[3 * i + 2]) << '\n';
  return s.str();
}

// Reads words parted by any white space, so the line layout is free. The version is compared as
// text and must be exactly 1.
std::vector<uint8_t> readPaletteText(const std::filesystem::path& path) {
  const std::vector<uint8_t> bytes = readFileBytes(path, 1 << 20);
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  std::string magic, version;
  if (!(in >> magic >> version) || magic != "tarnbel-palette" || version != "1")
    fail(path, "not a palette file (it starts with \"tarnbel-palette 1\")");
  std::vector<uint8_t> out;
  long v = 0;
  // The loop ends both at the end of the text and at a word that is not a number. The eof test
  // after it tells the two apart: after 10 good values, a bad word is reported in entry 3.
  while (in >> v) {
    if (v < 0 || v > 255) fail(path, "palette value " + std::to_string(v) + " is outside 0 to 255");
    out.push_back(static_cast<uint8_t>(v));
  }
  if (!in.eof()) fail(path, "palette entry " + std::to_string(out.size() / 3) + " is not a number");
  if (out.size() != graphics::paletteBytes)
    fail(path, "holds " + std::to_string(out.size()) + " values, needs " +
                   std::to_string(graphics::paletteBytes) + " (256 entries of R G B)");
  return out;
}

// Text with line breaks goes between the tags, because an XML reader turns a raw line break inside
// an attribute into a space. Text of one line goes in the value attribute.
std::string propertyXml(const std::string& name, const std::string& text,
                        const std::string& indent) {
  const bool lines = text.find('\n') != std::string::npos;
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    // Where char is signed, the bytes of UTF-8 letters are negative and would look like control
    // characters. As unsigned values they are 0x80 or more and pass through.
    const auto u = static_cast<unsigned char>(c);
    // Control characters are written as numeric references, a tab as number 9, so that white space
    // in an attribute survives reading. A line break stays raw, since it only occurs in the form
    // between tags.
    if (u < 0x20 && !(lines && c == '\n'))
      escaped += "&#" + std::to_string(u) + ";";
    else
      escaped += xmlEscape(std::string(1, c));
  }
  if (lines)
    return indent + "<property name=\"" + xmlEscape(name) + "\">" + escaped + "</property>\n";
  return indent + "<property name=\"" + xmlEscape(name) + "\" value=\"" + escaped + "\"/>\n";
}

// Works through the input once, so the ampersand that begins a replacement is not escaped again.
// Apostrophes can stay, because the writers here put attribute values in double quotes.
std::string xmlEscape(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace authoring
