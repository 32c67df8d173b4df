// Packing a world's sources: the choices the packers share and the whole world in memory.
#include "authoring/world_pack.h"

#include <algorithm>

#include "authoring/asset_files.h"
#include "authoring/level_data.h"
#include "authoring/sprite_codec.h"
#include "authoring/sprite_sheet.h"
#include "authoring/tiled_actors.h"
#include "authoring/world_sources.h"
#include "driver/world_file.h"
#include "graphics/builtin_palette.h"

namespace authoring {
namespace {

namespace fs = std::filesystem;

// The sprites the game draws and whose they are: the hero and the scripted character 3 frames
// in each of 4 directions, the boomerang 3 frames.
struct SpriteGroup {
  // Both ends are included: 1 to 12 is 12 sprites, 3 frames in each of 4 directions.
  int first, last;
  const char* who;
};
// The ranges ascend and leave no gap from 1 to 27. missingSprites writes "1 to 27" into its
// warning as fixed text, so a change here has to be made there too.
constexpr SpriteGroup drawnSprites[] = {
    {1, 12, "the hero"}, {13, 24, "the scripted character"}, {25, 27, "the boomerang"}};

// Goes by the name, not the contents. In packWorldSources this picks the route: a PNG is cut into
// sprites and packed, while a file with another extension is taken as a library that is packed
// already.
bool isPng(const fs::path& path) {
  std::string ext = path.extension().string();
  // The lambda takes unsigned char because tolower is undefined for the negative values a plain
  // char may hold.
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == ".png";
}

}  // namespace

ColourTarget levelTarget(const TiledMap& map, const std::optional<fs::path>& chosen) {
  // An empty map.palette stands for a map without the property. A chosen file wins even where the
  // map names one.
  const std::optional<fs::path> file = chosen                ? chosen
                                       : map.palette.empty() ? std::nullopt
                                                             : std::optional<fs::path>(map.palette);
  // Starting from the built-in target leaves its other fields as they are; a palette file replaces
  // just the DAC values and the name.
  ColourTarget target = builtinTarget();
  if (file) {
    const std::vector<uint8_t> dac = readPaletteText(*file);
    std::copy(dac.begin(), dac.end(), target.dac.begin());
    // paletteWarning begins its sentence with this name, so it has to read as a subject.
    target.name = "the level's palette (" + file->string() + ")";
  }
  return target;
}

std::string paletteWarning(const ColourTarget& target) {
  // The values are compared, not their source: a palette file that repeats the built-in colours
  // gives no warning.
  if (std::equal(target.dac.begin(), target.dac.end(), graphics::builtinPalette.begin())) return "";
  return target.name +
         " is not the built-in palette, which the game sets at start-up and shows every frame "
         "in: the tiles will not show in the sheet's colours";
}

std::string missingSprites(std::size_t count) {
  std::string missing;
  for (const SpriteGroup& g : drawnSprites) {
    // Sprites count from 0, so a library of `count` ends at count - 1 and a group is whole once
    // count exceeds its last number. With 25 sprites (0 to 24) the first two groups are whole and
    // just 25 to 27 are missing.
    if (static_cast<int>(count) > g.last) continue;
    // `count` is also the first number the library lacks. With 20 sprites the second group gives
    // "20 to 24" and the third, lacking entirely, "25 to 27"; with 27 sprites the third gives the
    // single number "27".
    const int from = std::max(g.first, static_cast<int>(count));
    if (!missing.empty()) missing += ", ";
    missing += (from == g.last ? std::to_string(from)
                               : std::to_string(from) + " to " + std::to_string(g.last)) +
               " (" + g.who + ")";
  }
  if (missing.empty()) return "";
  return "the library holds sprites 0 to " + std::to_string(count - 1) +
         ", but the game draws 1 to 27; these will not show: " + missing;
}

int spriteTransparency(const image::ColourImage& sheet, std::optional<int> chosen,
                       const ColourTarget& target, const std::string& name) {
  // Returned without a look at the sheet, which is how --transparent 0 gets past the error below.
  if (chosen) return *chosen;
  if (sheet.indexed)
    return sheet.indexed->transparentIndex >= 0 ? sheet.indexed->transparentIndex : 0;
  // Alpha 0 marks transparency where the sheet has any; a sheet without takes colour 0.
  const bool alpha = std::any_of(sheet.pixels.begin(), sheet.pixels.end(),
                                 [](const image::Rgba& p) { return p.a == 0; });
  if (alpha) return -1;
  // Taken as transparent, every pixel of entry 0's colour would vanish, and in the built-in
  // palette that colour is the black of the figures' outlines and eyes.
  const image::Rgb zero = image::widenPalette(target.dac.data())[0];
  // The DAC values are widened first so that they compare with the sheet's 8-bit channels. The
  // match is exact: a pixel one step away from entry 0's colour is not counted.
  const auto lost = std::count_if(
      sheet.pixels.begin(), sheet.pixels.end(),
      [&](const image::Rgba& p) { return p.r == zero.r && p.g == zero.g && p.b == zero.b; });
  if (lost == 0) return 0;
  throw AssetError(
      name + ": the sheet has no transparent pixels (no alpha 0, no palette), so its " +
      std::to_string(lost) + " pixels of entry 0's colour (" + std::to_string(zero.r) + ", " +
      std::to_string(zero.g) + ", " + std::to_string(zero.b) +
      ") would all be taken as transparent, and the outlines and eyes drawn in it lost\n  hint: "
      "save the sheet indexed with its transparent entry, or as RGBA with the background at "
      "alpha 0; --transparent 0 packs it so anyway");
}

// Problems with the tileset, the palette or the tile colours become faults in the report, so one
// run can tell several of them. Errors from checkMapWorld are not caught here and reach the
// caller.
CheckReport checkMapSources(const fs::path& tmx, const TiledMap& map,
                            std::optional<FinishResult>* finish) {
  MapWorld world = checkMapWorld(tmx, map);
  // Assigned even when the finish check did not run, so an old value of the caller's is cleared.
  // That check comes before the tileset and colours are looked at, so a result can be here
  // although the returned report has faults.
  if (finish) *finish = std::move(world.finish);
  CheckReport report = std::move(world.report);
  try {
    const TileGraphics tiles = loadTileset(map.tileset);
    if (const std::string extra = extraTilesWarning(tiles); !extra.empty()) report.warn(extra);
    // Stays empty when the palette cannot be read; the palette warning and the colour check are
    // then skipped, as there is nothing to judge the colours by. The inner try blocks keep these
    // errors from being reported as tileset faults.
    std::optional<ColourTarget> target;
    try {
      target = levelTarget(map);
    } catch (const AssetError& e) {
      report.add(FaultKind::palette, std::string("its palette: ") + e.what());
    }
    if (target)
      if (const std::string warning = paletteWarning(*target); !warning.empty())
        report.warn(warning);
    try {
      // Called just for the error it throws; the entries themselves are dropped.
      if (target) tileEntries(tiles, *target);
    } catch (const AssetError& e) {
      // The kind's hint is printed once by the report, in place of the packer's own.
      std::string text = e.what();
      // Without a hint in the text, find gives npos and substr keeps the whole of it.
      text = text.substr(0, text.find("\n  hint: "));
      report.add(FaultKind::tileColours, text);
    }
  } catch (const AssetError& e) {
    report.add(FaultKind::tileset, std::string("its tileset: ") + e.what());
  }
  return report;
}

PackedWorld packWorldSources(const fs::path& tmx) {
  PackedWorld packed;
  const TiledMap map = readTmx(tmx);
  const TiledWorld tiled = readTiledWorld(tmx);
  // The palette and the song may be empty paths here; they are taken out at the end.
  packed.sources = {tmx, map.tileset.source, map.tileset.image, map.palette, tiled.song};
  for (const auto& song : tiled.songs) packed.sources.push_back(song.second);

  // The level, as pack-level packs it.
  const TileGraphics tiles = loadTileset(map.tileset);
  const ColourTarget target = levelTarget(map);
  LevelData level;
  level.tiles = tileEntries(tiles, target);
  std::copy(target.dac.begin(), target.dac.end(), level.palette.begin());
  // The loop below indexes level.map by the map's own cell count, so the two sizes must agree
  // before it runs.
  if (map.tiles.size() != level.map.size())
    throw AssetError(tmx.string() + ": the map is " + std::to_string(map.width) + " x " +
                     std::to_string(map.height) + " cells, Tarnbel's is 260 x 220");
  // Clamped before the cast, which would otherwise wrap: tile 300 becomes 255, not 44, a number
  // inside the valid range.
  for (std::size_t i = 0; i < map.tiles.size(); ++i)
    level.map[i] = static_cast<uint8_t>(std::min<uint32_t>(map.tiles[i], 255));
  packed.level = levelFileBytes(level);

  // The sprites, as pack-sprites packs the sheet, or the library the map names.
  fs::path sheetPath = tiled.sprites;
  // checkMapWorld has the same fallback; the two must stay alike, or the check would count the
  // sprites of another file than the one packed.
  if (sheetPath.empty() && fs::is_regular_file(tmx.parent_path() / "sprites.png"))
    sheetPath = tmx.parent_path() / "sprites.png";
  if (!sheetPath.empty()) {
    packed.sources.push_back(sheetPath);
    packed.hasSprites = true;
    if (isPng(sheetPath)) {
      const image::ColourImage sheet = readSpriteSheet(sheetPath);
      // Sprites are matched to the built-in palette even where the level has one of its own.
      const ColourTarget sprites = builtinTarget();
      const int transparent = spriteTransparency(sheet, std::nullopt, sprites, sheetPath.string());
      const std::vector<SpriteCell> cells =
          sheetSprites(sheet, transparent, sprites, sheetPath.string());
      try {
        packed.sprites = packSpriteLibrary(cells);
      } catch (const AssetError& e) {
        throw AssetError(sheetPath.string() + ": " + e.what());
      }
      if (const std::string missing = missingSprites(cells.size()); !missing.empty())
        packed.warnings.push_back(sheetPath.string() + ": warning: " + missing);
    } else {
      // Copied byte for byte, without the warning about missing sprites that a sheet gets.
      packed.sprites = readFileBytes(sheetPath);
    }
  }

  // The actors and the song, as pack-world packs them; the built-in world needs no file.
  const MapWorld world = checkMapWorld(tmx, map);
  // A map that spells out exactly the built-in actors and song also ends without a world file.
  if (world.ownWorld && world.world != driver::builtinWorld()) {
    try {
      packed.world = driver::encodeWorldFile(world.world);
    } catch (const std::invalid_argument& e) {
      // Turned into an AssetError so that a caller has one type to catch for a source that cannot
      // be packed.
      throw AssetError(tmx.string() + ": the world file cannot hold its world: " + e.what());
    }
  }
  packed.sources.erase(std::remove(packed.sources.begin(), packed.sources.end(), fs::path()),
                       packed.sources.end());
  return packed;
}

}  // namespace authoring
