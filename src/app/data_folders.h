// Where the game looks for EDITOR.DAT and SPRITELIB.DAT.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace app {

// Where a system keeps a user's and an installation's data: the XDG places (Linux and the
// other Unix systems), or on Windows the folder of the executable and %APPDATA%.
enum class DataConvention { xdg, windows };

struct DataPlaces {
  std::optional<std::string> given{};        // --data
  std::optional<std::string> xdgDataHome{};  // $XDG_DATA_HOME
  std::optional<std::string> xdgDataDirs{};  // $XDG_DATA_DIRS, folders separated by colons
  std::optional<std::string> home{};         // $HOME
  std::string installed{};  // share/tarnbel of the installation; none (empty) when not installed
  DataConvention convention = DataConvention::xdg;
  std::optional<std::string> executableFolder{};  // Windows: the folder of tarnbel.exe
  std::optional<std::string> appData{};           // Windows: %APPDATA%
};

struct DataChoice {
  std::string folder;              // where the game reads its data
  std::vector<std::string> tried;  // every folder looked in, in order
  bool found = false;
  bool given = false;  // --data named the folder, and no search was made
};

// --data when given, and only it. Otherwise the first that holds a level file (as
// `holdsLevel` tells): the current folder, $XDG_DATA_HOME/tarnbel (~/.local/share/tarnbel when
// unset), each of $XDG_DATA_DIRS/tarnbel (/usr/local/share and /usr/share when unset), then the
// installed share/tarnbel. On Windows: the current folder, %APPDATA%\Tarnbel, then the
// executable's folder. With none, the current folder, where the game reports the file missing
// as it always has.
DataChoice chooseDataFolder(const DataPlaces& places,
                            const std::function<bool(const std::string& folder)>& holdsLevel);

// The line (without its end) with which the game names on standard error the folder its
// search chose, `currentFolder` being the absolute name of the current folder ("" when it
// cannot be known). None when --data named the folder, which needs no telling, or when no
// folder holds a level: the game's report then names every folder it tried.
std::optional<std::string> chosenFolderLine(const DataChoice& choice,
                                            const std::string& currentFolder);

// The places of this process: its environment and the folder it was installed with, as its
// system keeps them (data_places_posix.cpp, data_places_windows.cpp).
DataPlaces environmentDataPlaces(const std::optional<std::string>& given);

// The places after the current folder, as --help names them (their lines, the last ending in
// a full stop).
std::string dataPlacesHelp();

// The value of the environment variable `name`, none when unset or empty.
std::optional<std::string> environmentValue(const char* name);

}  // namespace app
