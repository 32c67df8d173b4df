#include "files/install_layout.h"

#include <filesystem>
#include <vector>

#include "files/names.h"

// The build sets these from its installation folders; the defaults are the usual layout.
#ifndef TARNBEL_DATA_FROM_GAME
#define TARNBEL_DATA_FROM_GAME "../share/tarnbel"
#endif
#ifndef TARNBEL_GAME_FOLDER
#define TARNBEL_GAME_FOLDER "games"
#endif
#ifndef TARNBEL_INSTALLED_DATA
#define TARNBEL_INSTALLED_DATA "/usr/local/share/tarnbel"
#endif

namespace files {

std::string installedDataBeside(const std::string& executable, const std::string& gameFolder,
                                const std::string& dataFromGame) {
  const std::filesystem::path folder = pathOf(executable).parent_path();
  // The game folder's names, last first, against the executable's folders, innermost first.
  std::vector<std::string> want;
  for (const auto& part : pathOf(gameFolder).lexically_normal())
    if (!part.empty() && part != ".") want.push_back(nameOf(part));
  std::filesystem::path at = folder;
  for (auto name = want.rbegin(); name != want.rend(); ++name) {
    if (nameOf(at.filename()) != *name) return {};
    at = at.parent_path();
  }
  return nameOf((folder / pathOf(dataFromGame)).lexically_normal());
}

std::string installedDataOf(const std::string& executable) {
  return installedDataBeside(executable, TARNBEL_GAME_FOLDER, TARNBEL_DATA_FROM_GAME);
}

std::string configuredInstalledData() {
  return TARNBEL_INSTALLED_DATA;
}

}  // namespace files
