// The data places of a POSIX system: the XDG variables and the installation's share folder.
#include <filesystem>

#include "app/data_folders.h"
#include "files/install_layout.h"
#include "files/names.h"

namespace app {
namespace {

// The installation's demo world, found from where the running executable is, so that an
// installation under any prefix (or moved after it) finds its own; none for a game run from
// its build tree.
std::string installedData() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return files::configuredInstalledData();  // where it was to be installed
  return files::installedDataOf(files::nameOf(exe));
}

}  // namespace

DataPlaces environmentDataPlaces(const std::optional<std::string>& given) {
  return {.given = given,
          .xdgDataHome = environmentValue("XDG_DATA_HOME"),
          .xdgDataDirs = environmentValue("XDG_DATA_DIRS"),
          .home = environmentValue("HOME"),
          .installed = installedData()};
}

std::string dataPlacesHelp() {
  return "$XDG_DATA_HOME/tarnbel, each of $XDG_DATA_DIRS/tarnbel and the demo's folder installed\n"
         "with the game.";
}

}  // namespace app
