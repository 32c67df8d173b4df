// The asset tool's commands for a world's actors and music: song, pack-world, and the world
// half of unpack-level and check.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "assets/tiled.h"
#include "assets/world_check.h"
#include "driver/world_file.h"

namespace assets {

// A command's arguments as the tool's parser splits them.
struct CommandInput {
  std::vector<std::string> positional;
  std::map<std::string, std::string> options;
  std::vector<std::string> flags;

  bool has(const std::string& flag) const;
  std::optional<std::string> option(const std::string& name) const;
};

// A command given the wrong arguments; the tool prints the message with the command's usage.
class CommandUsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The output `option NAME` as a usage error: an empty name, or a file with other names (hard
// links), which replacing it would part. Returns the path NAME stands for.
std::filesystem::path outputArgument(const std::string& option, const std::string& name);

// `s` read whole as an int ("12", "-3"); anything else, or a number past int's range, is a
// usage error naming `what`.
int wholeNumber(const std::string& s, const char* what);

// song FILE [--wav OUT] [--opl-log OUT] [--seconds S]
int songCommand(const CommandInput& in, std::ostream& out, std::ostream& err);

// The world a map's sources make: its actor table (the built-in actors when the map has no
// actors layer) and its song (the built-in tune unless the map names a song file), with every
// check of the map, its actors and its song in `report`, and in `levelReport` only those of
// what a level file holds (the map, its tiles' paths), which pack-level judges alone.
struct MapWorld {
  driver::WorldFile world;
  bool ownWorld = false;  // the map has an actors layer or names a song: it needs WORLD.DAT
  CheckReport report;
  CheckReport levelReport;
};
// `sprites`, when given, is the sprite sheet or library the blocks are checked against in
// place of the map's "sprites" property.
MapWorld checkMapWorld(const std::filesystem::path& tmx, const TiledMap& map,
                       const std::optional<std::filesystem::path>& sprites = std::nullopt);

// pack-world WORLD.tmx -o WORLD.DAT [--sprites FILE] [--force]
int packWorldCommand(const CommandInput& in, std::ostream& out, std::ostream& err);

// Writes the world's sources into `dir` beside the map unpack-level writes: world.song, the
// Tiled project with the actors' classes (world.tiled-project), and the actors layer and song
// property of world.tmx through `extras`. Returns the names written.
std::vector<std::string> writeWorldSources(const std::filesystem::path& dir,
                                           const driver::WorldFile& world, TmxExtras& extras);

// The faults and warnings of a song file, each at its line and column.
CheckReport checkSongFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

// The checks of a world file on its own, and with the map of the EDITOR.DAT beside it.
CheckReport checkWorldFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

}  // namespace assets
