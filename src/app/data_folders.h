// Where the game looks for EDITOR.DAT and SPRITELIB.DAT.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct DataPlaces {
  std::optional<std::string> given{};        // --data
  std::optional<std::string> xdgDataHome{};  // $XDG_DATA_HOME
  std::optional<std::string> xdgDataDirs{};  // $XDG_DATA_DIRS, folders separated by colons
  std::optional<std::string> home{};         // $HOME
  std::string installed{};                   // share/tarnbel of the installation
};

struct DataChoice {
  std::string folder;              // where the game reads its data
  std::vector<std::string> tried;  // every folder looked in, in order
  bool found = false;
};

// --data when given, and only it. Otherwise the first that holds a level file (as
// `holdsLevel` tells): the current folder, $XDG_DATA_HOME/tarnbel (~/.local/share/tarnbel when
// unset), each of $XDG_DATA_DIRS/tarnbel (/usr/local/share and /usr/share when unset), then the
// installed share/tarnbel. With none, the current folder, where the game reports the file
// missing as it always has.
DataChoice chooseDataFolder(const DataPlaces& places,
                            const std::function<bool(const std::string& folder)>& holdsLevel);

// The places of this process: its environment and the folder it was installed with.
DataPlaces environmentDataPlaces(const std::optional<std::string>& given);

// Whether `folder` holds EDITOR.DAT as a regular file, the name matched without regard to
// case as DOS matches it.
bool holdsLevelFile(const std::string& folder);

}  // namespace app
