// The data places of Windows: the folder of tarnbel.exe, where the installer and the zip put
// the demo, and the user's roaming application data.
#include <windows.h>

#include <filesystem>
#include <vector>

#include "app/data_folders.h"

namespace app {
namespace {

std::optional<std::string> executableFolder() {
  std::vector<wchar_t> name(MAX_PATH);
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (n == 0) return std::nullopt;
    if (n < name.size()) return std::filesystem::path(name.data()).parent_path().string();
    name.resize(name.size() * 2);
  }
}

}  // namespace

DataPlaces environmentDataPlaces(const std::optional<std::string>& given) {
  return {.given = given,
          .convention = DataConvention::windows,
          .executableFolder = executableFolder(),
          .appData = environmentValue("APPDATA")};
}

std::string dataPlacesHelp() {
  return "%APPDATA%\\Tarnbel, then the folder of tarnbel.exe (where the demo is installed).";
}

}  // namespace app
