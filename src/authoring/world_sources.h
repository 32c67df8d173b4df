// A world's sources read whole: the world a map makes with every check of it, a song file's and
// a world file's checks, and the sources unpack-level writes for a world.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "authoring/finish_check.h"
#include "authoring/tiled.h"
#include "authoring/world_check.h"
#include "driver/world_file.h"

namespace authoring {

// The world a map's sources make: its actor table (the built-in actors when the map has no
// actors layer) and its song (the built-in tune unless the map names a song file), with every
// check of the map, its actors and its song in `report`, and in `levelReport` only those of
// what a level file holds (the map, its tiles' paths), which pack-level judges alone.
struct MapWorld {
  driver::WorldFile world;
  bool ownWorld = false;  // the map has an actors layer or names a song: it needs WORLD.DAT
  CheckReport report;
  CheckReport levelReport;
  // Whether the world can be finished: searched only when no other check found a fault.
  std::optional<FinishResult> finish;
};
// `sprites`, when given, is the sprite sheet or library the blocks are checked against in
// place of the map's "sprites" property.
MapWorld checkMapWorld(const std::filesystem::path& tmx, const TiledMap& map,
                       const std::optional<std::filesystem::path>& sprites = std::nullopt);

// The files writeWorldSources wrote, and what the sources cannot hold as the world file has it
// (see logicSources), each a sentence for a warning.
struct WrittenSources {
  std::vector<std::string> files;
  std::vector<std::string> warnings;
};

// Writes the world's sources into `dir` beside the map unpack-level writes: world.song, the
// Tiled project with the actors' classes (world.tiled-project), and the actors layer and song
// property of world.tmx through `extras`; for a version 2 world also its logic: the extra
// songs as song-1.song on, named by the map's songs property, the map's flags, counters and
// on-start, the actors' on-touch and on-hit, and the triggers layer. Throws AssetError for a
// song that cannot be written as text.
WrittenSources writeWorldSources(const std::filesystem::path& dir, const driver::WorldFile& world,
                                 TmxExtras& extras);

// The names of the files writeWorldSources writes for `world` beside the map.
std::vector<std::string> worldSourceNames(const driver::WorldFile& world);

// The faults and warnings of a song file, each at its line and column.
CheckReport checkSongFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

// The checks of a world file on its own, and with the map of the EDITOR.DAT beside it.
CheckReport checkWorldFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

}  // namespace authoring
