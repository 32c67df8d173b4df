// Playing a world's sources: the map of --world, its check and its data files in memory.
#include "app/source_world.h"

#include <algorithm>
#include <cctype>
#include <ostream>

#include "app/command_line.h"
#include "authoring/asset_files.h"
#include "authoring/tiled.h"
#include "authoring/world_pack.h"
#include "driver/program.h"
#include "driver/world_file.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// Compares the extension in lower case, so `World.TMX` counts as a map too.
bool isMap(const fs::path& path) {
  std::string ext = path.extension().string();
  // `std::tolower` is undefined for a negative `char`, hence the `unsigned char` parameter.
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == ".tmx";
}

}  // namespace

// Takes a file as it is, whatever its extension; a folder must hold exactly one map. Passing `ec`
// keeps a missing path from throwing a filesystem error, so it ends in the `UsageError` below.
fs::path worldMap(const std::string& path) {
  std::error_code ec;
  if (fs::is_regular_file(path, ec)) return path;
  if (!fs::is_directory(path, ec))
    throw UsageError("--world " + path + " is neither a map (.tmx) nor a folder holding one");
  std::vector<fs::path> maps;
  // Looks at the folder's own entries, not into its subfolders; a directory named like a map is
  // passed over.
  for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
    if (isMap(it->path()) && it->is_regular_file(ec)) maps.push_back(it->path());
  // A directory is listed in no fixed order; sorting keeps the names in the message below steady.
  std::sort(maps.begin(), maps.end());
  if (maps.size() == 1) return maps.front();
  if (maps.empty()) throw UsageError("--world " + path + " holds no map (.tmx)");
  std::string names;
  // Two maps give `a.tmx, b.tmx`: the separator goes before each name but the first.
  for (const fs::path& m : maps) names += (names.empty() ? "" : ", ") + m.filename().string();
  throw UsageError("--world " + path + " holds " + std::to_string(maps.size()) + " maps (" + names +
                   "): name the one to play");
}

std::optional<SourceWorld> packSourceWorld(const fs::path& map, std::ostream& err, int& code) {
  // Failure is assumed from the start, so each early return and each handler leaves 1; only a
  // finished world sets 0.
  code = 1;
  try {
    const authoring::CheckReport report = authoring::checkMapSources(map, authoring::readTmx(map));
    // Printed before the test, so a report without faults is passed on as well.
    report.print(map.string(), err);
    if (!report.ok()) {
      const int n = report.faultCount();
      err << map.string() << ": " << n << (n == 1 ? " fault\n" : " faults\n");
      return std::nullopt;
    }
    authoring::PackedWorld packed = authoring::packWorldSources(map);
    for (const std::string& w : packed.warnings) err << w << "\n";
    if (!packed.hasSprites)
      err << map.string()
          << ": warning: the map has no sprites property and no sprites.png lies beside it: the "
             "game plays without its figures (the hero, the scripted character and the "
             "boomerang are not drawn)\n";
    auto files = std::make_shared<platform::MemoryFolder>();
    // The level is always put in the folder; sprites and the world file only when the pack has
    // them.
    files->push_back({driver::levelFileName, std::move(packed.level)});
    if (packed.hasSprites) files->push_back({driver::spriteFileName, std::move(packed.sprites)});
    if (packed.world) files->push_back({driver::worldFileName, std::move(*packed.world)});
    SourceWorld world{.map = map, .files = std::move(files), .sources = {}};
    for (const fs::path& p : packed.sources) world.sources.push_back(p.string());
    code = 0;
    return world;
  } catch (const authoring::AssetError& e) {
    err << e.what() << "\n";  // as check says it: the file first
    return std::nullopt;
  } catch (const std::exception& e) {
    // Anything else the system refuses on the way (a folder that cannot be searched, memory):
    // the world is not played, or under --watch the last good one plays on.
    err << map.string() << ": the world's sources could not be read: " << e.what() << "\n";
    return std::nullopt;
  }
}

// A bare `world.tmx` has an empty parent path, which becomes `.`; `maps/world.tmx` gives `maps`.
DataFolder dataFolderOf(const SourceWorld& world) {
  const std::filesystem::path folder = world.map.parent_path();
  return memoryDataFolder(folder.empty() ? "." : folder.string(), world.files);
}

}  // namespace app
