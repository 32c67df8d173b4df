// The data files of the folder a run reads, found and looked at once.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos.h"

namespace app {

// The folder a run reads its data files from, looked at once: the clash check, the
// explanations, the warnings and the machine all take it from here.
struct DataFolder {
  std::string name = ".";           // as --data gave it or the search chose it
  std::filesystem::path path{"."};  // the machine's current directory
  // EDITOR.DAT, SPRITELIB.DAT and WORLD.DAT there as DOS finds them, without regard to case
  // (each the exact name where no entry matches).
  std::filesystem::path level{}, sprites{}, world{};
  // The level file's bytes, when it is a regular file of at most levelLookLimitBytes that
  // could be read; and its first 94576 bytes (fewer when it is shorter), the level the game
  // plays, whatever its size: empty when it is no regular file.
  std::optional<std::vector<uint8_t>> levelBytes{};
  std::vector<uint8_t> levelStart{};
  // The data files in memory in place of the folder's (a world packed from its sources); the
  // folder then names where the sources are, and nothing in it is read.
  std::shared_ptr<const platform::MemoryFolder> memory{};
};

// Larger level files are not read to be looked at: the game plays only their start.
inline constexpr uint64_t levelLookLimitBytes = 16u << 20;

// The data files of the folder `name`, found and the level read, once.
DataFolder findDataFiles(const std::string& name);

// The folder of a world played from memory: `name` for messages, nothing read from disk.
DataFolder memoryDataFolder(const std::string& name,
                            std::shared_ptr<const platform::MemoryFolder> files);

// Whether `folder` holds EDITOR.DAT as a regular file, the name matched without regard to
// case as DOS matches it.
bool holdsLevelFile(const DataFolder& folder);

}  // namespace app
