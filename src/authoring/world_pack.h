// A world packed from its sources: the choices pack-level and pack-sprites make (the palette
// a level's tiles are found in, a sheet's transparent colour), the check of a map as `check`
// gives it, and the three data files made in memory, as the build makes them, for the game to
// play.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "authoring/finish_check.h"
#include "authoring/palette_map.h"
#include "authoring/tiled.h"
#include "authoring/world_check.h"
#include "image/png.h"

namespace authoring {

// The palette a level's tiles are in: `chosen` (--palette), else the map's "palette" file
// property, else the built-in one, which every frame is shown in. Throws AssetError for a
// palette file that cannot be read.
ColourTarget levelTarget(const TiledMap& map,
                         const std::optional<std::filesystem::path>& chosen = std::nullopt);

// The warning for a level whose palette block is not the built-in palette, or "".
std::string paletteWarning(const ColourTarget& target);

// A warning naming the sprites the game draws that a library of `count` sprites lacks, or "".
std::string missingSprites(std::size_t count);

// The transparent entry pack-sprites takes for `sheet` given `chosen` (--transparent): that
// one, else an indexed sheet's transparent entry (0 without), else -1 (alpha 0) for an RGB
// sheet with transparent pixels, else 0. Throws AssetError, naming `name`, for a sheet without
// transparency whose pixels of entry 0's colour would all vanish.
int spriteTransparency(const image::ColourImage& sheet, std::optional<int> chosen,
                       const ColourTarget& target, const std::string& name);

// Every check `check` makes of a Tiled map: the map, its actors and song (checkMapWorld), its
// tileset and its tiles' colours in the level's palette. Throws AssetError when the map itself
// cannot be read. `finish`, where given, receives the finish check's result, when it ran.
CheckReport checkMapSources(const std::filesystem::path& tmx, const TiledMap& map,
                            std::optional<FinishResult>* finish = nullptr);

// The data files of a world, packed in memory from its map as the build packs them with
// pack-level, pack-sprites and pack-world with their defaults.
struct PackedWorld {
  std::vector<uint8_t> level;    // EDITOR.DAT
  std::vector<uint8_t> sprites;  // SPRITELIB.DAT; none when the world names no sheet
  bool hasSprites = false;
  // WORLD.DAT, only for a world other than the built-in one, which the game plays without.
  std::optional<std::vector<uint8_t>> world;
  // Every source file read, for the game's check that no output overwrites one.
  std::vector<std::filesystem::path> sources;
  std::vector<std::string> warnings;  // the packers' own, each a whole line
};

// Packs the world of `tmx`, whose checkMapSources report is without faults. The sprites are
// the map's "sprites" property (a sheet, or a packed library), else a sprites.png beside the
// map, else none. Throws AssetError for a source that cannot be read or packed.
PackedWorld packWorldSources(const std::filesystem::path& tmx);

}  // namespace authoring
