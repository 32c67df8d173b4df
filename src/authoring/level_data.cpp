// EDITOR.DAT: the three blocks one after another, no header.
#include "authoring/level_data.h"

#include <algorithm>

#include "authoring/asset_files.h"
#include "graphics/file_look.h"

namespace authoring {

LevelData parseLevelFile(const std::vector<uint8_t>& bytes, const std::string& name) {
  // The size must be checked before the copies, which do not check it themselves. A longer file
  // passes, and what follows the map is ignored.
  if (bytes.size() < static_cast<std::size_t>(graphics::levelFileBytes))
    throw AssetError(name + ": " + graphics::levelFileFault(bytes).value_or("is too short"));
  LevelData level;
  // Each step moves on by the size of the block just copied, so the order must match
  // levelFileBytes.
  auto at = bytes.begin();
  std::copy_n(at, paletteBytes, level.palette.begin());
  at += paletteBytes;
  std::copy_n(at, graphics::tileSetBytes, level.tiles.begin());
  at += graphics::tileSetBytes;
  std::copy_n(at, graphics::mapBytes, level.map.begin());
  return level;
}

// Writes the blocks in the order parseLevelFile reads them.
std::vector<uint8_t> levelFileBytes(const LevelData& level) {
  std::vector<uint8_t> out(level.palette.begin(), level.palette.end());
  out.insert(out.end(), level.tiles.begin(), level.tiles.end());
  out.insert(out.end(), level.map.begin(), level.map.end());
  return out;
}

}  // namespace authoring
