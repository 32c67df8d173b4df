// The data folder's search order.
#include "app/data_folders.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "driver/program.h"
#include "platform/dos.h"

#ifndef TARNBEL_DATA_FROM_GAME
#define TARNBEL_DATA_FROM_GAME "../share/tarnbel"
#endif
#ifndef TARNBEL_INSTALLED_DATA
#define TARNBEL_INSTALLED_DATA "/usr/local/share/tarnbel"
#endif

namespace app {
namespace {

std::optional<std::string> env(const char* name) {
  const char* v = std::getenv(name);
  if (!v || !*v) return std::nullopt;
  return std::string(v);
}

// `folder`/tarnbel.
std::string tarnbelIn(const std::string& folder, const char* below = "") {
  std::filesystem::path path(folder);
  if (*below) path /= below;
  return (path / "tarnbel").string();
}

// The installation's demo world, found from where the running executable is, so that an
// installation under any prefix (or moved after it) finds its own.
std::string installedData() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return TARNBEL_INSTALLED_DATA;  // where it was to be installed
  return (exe.parent_path() / TARNBEL_DATA_FROM_GAME).lexically_normal().string();
}

}  // namespace

DataChoice chooseDataFolder(const DataPlaces& places,
                            const std::function<bool(const std::string&)>& holdsLevel) {
  DataChoice choice;
  if (places.given) {
    choice.folder = *places.given;
    choice.tried = {*places.given};
    choice.found = holdsLevel(*places.given);
    return choice;
  }
  std::vector<std::string> candidates = {"."};
  if (places.xdgDataHome) {
    candidates.push_back(tarnbelIn(*places.xdgDataHome));
  } else if (places.home) {
    candidates.push_back(tarnbelIn(*places.home, ".local/share"));
  }
  std::istringstream dirs(places.xdgDataDirs.value_or("/usr/local/share:/usr/share"));
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (!dir.empty()) candidates.push_back(tarnbelIn(dir));
  candidates.push_back(places.installed);
  for (const std::string& c : candidates) {
    if (std::find(choice.tried.begin(), choice.tried.end(), c) != choice.tried.end()) continue;
    choice.tried.push_back(c);
    if (holdsLevel(c)) {
      choice.folder = c;
      choice.found = true;
      return choice;
    }
  }
  choice.folder = std::string(1, '.');  // the current folder
  return choice;
}

DataPlaces environmentDataPlaces(const std::optional<std::string>& given) {
  return {.given = given,
          .xdgDataHome = env("XDG_DATA_HOME"),
          .xdgDataDirs = env("XDG_DATA_DIRS"),
          .home = env("HOME"),
          .installed = installedData()};
}

bool holdsLevelFile(const std::string& folder) {
  std::error_code ec;
  return std::filesystem::is_regular_file(platform::resolveDosName(folder, driver::levelFileName),
                                          ec);
}

}  // namespace app
