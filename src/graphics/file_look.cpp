// Naming what a data file holds.
#include "graphics/file_look.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/bytes.h"
#include "core/world_magic.h"
#include "graphics/level.h"
#include "graphics/sprite_library.h"
#include "graphics/sprite_records.h"

namespace graphics {
namespace {

// Names a file's kind from its bytes and turns a wrong kind into the rest of an error sentence.
// describeContent tries signatures first, then markup, then plain text, and parses the bytes as a
// sprite library last; the first match wins. levelFileFault and spriteFileFault branch on the
// exact strings it returns, as does described, so a reworded kind must change in all of them. The
// bytes are only read, and no result is kept between calls.
std::string pngSize(std::span<const uint8_t> bytes) {
  // A PNG holds its width at byte 16 and its height at byte 20, four bytes each, so 24 bytes must
  // be there; a shorter file is named without a size.
  if (bytes.size() < 24) return "";
  auto be32 = [&](std::size_t at) {
    return static_cast<uint32_t>(bytes[at]) << 24 | static_cast<uint32_t>(bytes[at + 1]) << 16 |
           static_cast<uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
  };
  return " (" + std::to_string(be32(16)) + " x " + std::to_string(be32(20)) + " pixels)";
}

// The kind, with the size where it helps to recognise the file.
std::string described(const std::string& kind, std::span<const uint8_t> bytes) {
  if (kind == "a PNG image") return kind + pngSize(bytes);
  if (kind == "a sprite library") return kind + " (" + std::to_string(bytes.size()) + " bytes)";
  return kind;
}

}  // namespace

bool readsAsSpriteLibrary(std::span<const uint8_t> bytes) {
  return spriteLibraryCount(bytes).has_value();
}

std::optional<std::size_t> spriteLibraryCount(std::span<const uint8_t> bytes) {
  const std::size_t size = bytes.size();
  if (size < 2 || size > SpriteLibrary::maxFileBytes) return std::nullopt;
  // The table ends where the first sprite's data begins: at the lowest offset it holds.
  std::size_t tableEnd = size;
  std::vector<uint16_t> offsets;
  // The table's length is stored nowhere, so the bound shrinks as entries are read. With offsets 4
  // and 9, the first sets tableEnd to 4, the second leaves it, and n = 2 fails 5 < 4: two sprites.
  // The + 1 keeps both bytes of an entry inside the bound.
  for (std::size_t n = 0; 2 * n + 1 < tableEnd; ++n) {
    const uint16_t offset = core::peek16(bytes.data() + 2 * n);
    // Sprite data may not start inside the entries read so far: entry 0 must be at least 2, entry
    // 1 at least 4.
    if (offset < 2 * (n + 1)) return std::nullopt;
    offsets.push_back(offset);
    tableEnd = std::min<std::size_t>(tableEnd, offset);
  }
  if (offsets.empty()) return std::nullopt;
  const bool whole = std::all_of(offsets.begin(), offsets.end(), [&](uint16_t offset) {
    const SpriteWalk walk = walkSpriteRecords(
        bytes.data(), static_cast<uint32_t>(size), offset, [](const SpriteRun&) { return true; },
        4096);
    return walk.end == SpriteWalkEnd::complete;
  });
  if (!whole) return std::nullopt;
  return offsets.size();
}

std::string describeContent(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return "an empty file";
  static const uint8_t pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (bytes.size() >= 8 && std::memcmp(bytes.data(), pngSignature, 8) == 0) return "a PNG image";
  if (bytes.size() >= sizeof core::worldFileMagic &&
      std::memcmp(bytes.data(), core::worldFileMagic, sizeof core::worldFileMagic) == 0)
    return "a world file";
  // Only this much is searched for tags, so a map whose tag comes later is called an XML file.
  const std::span<const uint8_t> start512 = bytes.first(std::min<std::size_t>(bytes.size(), 512));
  const std::string head(start512.begin(), start512.end());
  // The set holds the three bytes of a UTF-8 byte order mark, which may precede the first tag.
  const std::size_t start = head.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
  if (start != std::string::npos && head[start] == '<') {
    // Tested before the tileset, since a Tiled map usually contains tileset elements too.
    if (head.find("<map") != std::string::npos) return "a Tiled map";
    if (head.find("<tileset") != std::string::npos) return "a Tiled tileset";
    return "an XML file";
  }
  // Bytes from 80h up count as text, so UTF-8 passes; a single zero byte does not.
  const bool text = std::none_of(bytes.begin(), bytes.end(), [](uint8_t b) {
    return b < 0x09 || (b > 0x0D && b < 0x20) || b == 0x7F;
  });
  if (text) return "a text file";
  return readsAsSpriteLibrary(bytes) ? "a sprite library" : "binary data";
}

std::optional<std::string> levelFileFault(std::span<const uint8_t> bytes) {
  const std::size_t size = bytes.size();
  constexpr auto level = static_cast<std::size_t>(levelFileBytes);
  const std::string kind = describeContent(bytes);
  // A level's bytes could all be printable by chance; only its exact size says it is one.
  if ((kind == "binary data" || kind == "a text file") && size == level) return std::nullopt;
  if (kind == "binary data") {
    if (size < level)
      return "is " + std::to_string(size) + " bytes, shorter than the " + std::to_string(level) +
             " bytes of a level (palette, tiles and map)";
    // Here size is above level, so the subtraction cannot wrap: 189152 bytes give 2 level files,
    // 94580 give 4 more.
    const std::string copies =
        size % level == 0
            ? ", " + std::to_string(size / level) + " level files end to end"
            : ", " + std::to_string(size - level) + " more than a level's " + std::to_string(level);
    return "is " + std::to_string(size) + " bytes" + copies + "; the game reads only the first " +
           std::to_string(level) + ", so write the level whole, as pack-level does";
  }
  std::string what = "is " + described(kind, bytes) + ", not a level file";
  if (kind == "a PNG image")
    what +=
        "; to make a level of a tile sheet and a map: tarnbel-assets pack-level TILES.png "
        "WORLD.tmx -o EDITOR.DAT";
  else if (kind == "a Tiled map")
    what += "; to make a level of it: tarnbel-assets pack-level WORLD.tmx -o EDITOR.DAT";
  else if (kind == "a sprite library")
    what += ": it belongs in SPRITELIB.DAT";
  else if (kind == "a world file")
    what += ": it belongs in WORLD.DAT";
  return what;
}

std::optional<std::string> spriteFileFault(std::span<const uint8_t> bytes) {
  const std::string kind = describeContent(bytes);
  if (kind == "a sprite library" || kind == "binary data") return std::nullopt;
  // Kinds without advice below, such as a text file, end with this clause.
  std::string what = "is " + described(kind, bytes) + ", not a sprite library";
  if (kind == "a PNG image")
    what +=
        "; to make a library of a sprite sheet: tarnbel-assets pack-sprites SHEET.png -o "
        "SPRITELIB.DAT";
  else if (kind == "a world file")
    what += ": it belongs in WORLD.DAT";
  return what;
}

}  // namespace graphics
