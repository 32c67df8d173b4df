// The data folder's search order.
#include "app/data_folders.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "driver/program.h"
#include "files/names.h"

namespace app {
namespace {

// `folder`/tarnbel.
std::string tarnbelIn(const std::string& folder, const char* below = "") {
  std::filesystem::path path = files::pathOf(folder);
  if (*below) path /= files::pathOf(below);
  return files::nameOf(path / "tarnbel");
}

}  // namespace

DataChoice chooseDataFolder(const DataPlaces& places,
                            const std::function<bool(const std::string&)>& holdsLevel) {
  DataChoice choice;
  if (places.given) {
    choice.folder = *places.given;
    choice.tried = {*places.given};
    choice.found = holdsLevel(*places.given);
    choice.given = true;
    return choice;
  }
  std::vector<std::string> candidates = {"."};
  if (places.convention == DataConvention::windows) {
    // The player's own folder before the installed demo's, as the XDG places put the user's
    // data folder before the system's: the folder of tarnbel.exe always holds the demo, so a
    // world put in %APPDATA%\Tarnbel would otherwise never play.
    if (places.appData) {
      std::string folder = *places.appData;
      if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
      candidates.push_back(folder + "Tarnbel");
    }
    if (places.executableFolder) candidates.push_back(*places.executableFolder);
  } else if (places.xdgDataHome) {
    candidates.push_back(tarnbelIn(*places.xdgDataHome));
  } else if (places.home) {
    candidates.push_back(tarnbelIn(*places.home, ".local/share"));
  }
  if (places.convention == DataConvention::xdg) {
    std::istringstream dirs(places.xdgDataDirs.value_or("/usr/local/share:/usr/share"));
    for (std::string dir; std::getline(dirs, dir, ':');)
      if (!dir.empty()) candidates.push_back(tarnbelIn(dir));
    if (!places.installed.empty()) candidates.push_back(places.installed);
  }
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

std::optional<std::string> chosenFolderLine(const DataChoice& choice,
                                            const std::string& currentFolder) {
  if (choice.given || !choice.found) return std::nullopt;
  std::string folder = choice.folder;
  if (folder == ".")
    folder =
        currentFolder.empty() ? "the current folder" : "the current folder (" + currentFolder + ")";
  // Several places may hold a world; the first wins, and this says which one that was.
  return "tarnbel: playing the world in " + folder + ", the first data folder that holds " +
         driver::levelFileName + " (--data DIR plays another)";
}

std::optional<std::string> environmentValue(const char* name) {
  return files::environmentValue(name);
}

}  // namespace app
