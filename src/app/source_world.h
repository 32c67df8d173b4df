// A world played from its sources (--world): the map found, checked as tarnbel-assets check
// checks it and packed in memory into the data files the machine's DOS reads.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/data_files.h"
#include "platform/dos.h"

namespace app {

struct SourceWorld {
  std::filesystem::path map;
  std::shared_ptr<const platform::MemoryFolder> files;  // EDITOR.DAT, and the others it has
  std::vector<std::string> sources;                     // every file read, for the output checks
};

// The map --world PATH names: PATH itself, or the one .tmx of the folder PATH. Throws
// UsageError for a folder with none or several, and for a path that is neither.
std::filesystem::path worldMap(const std::string& path);

// Checks and packs the world of `map`. Its warnings go to `err` as check gives them; with
// faults, each fault as check says it and then "MAP: N faults", and nothing is returned; so
// too for a source that cannot be read, said in one line as check says it. `code` is then 1.
std::optional<SourceWorld> packSourceWorld(const std::filesystem::path& map, std::ostream& err,
                                           int& code);

// The data folder the machine plays `world` from: its packed files in memory, named by the
// map's folder, where nothing is read.
DataFolder dataFolderOf(const SourceWorld& world);

}  // namespace app
