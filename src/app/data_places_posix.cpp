// The data places of a POSIX system: the XDG variables and the installation's share folder.
#include "app/data_folders.h"

#ifndef TARNBEL_INSTALLED_DATA
#define TARNBEL_INSTALLED_DATA "/usr/local/share/tarnbel"
#endif

namespace app {

DataPlaces environmentDataPlaces(const std::optional<std::string>& given) {
  return {.given = given,
          .xdgDataHome = environmentValue("XDG_DATA_HOME"),
          .xdgDataDirs = environmentValue("XDG_DATA_DIRS"),
          .home = environmentValue("HOME"),
          .installed = TARNBEL_INSTALLED_DATA};
}

}  // namespace app
