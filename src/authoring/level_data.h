// EDITOR.DAT in memory: the palette block, 143 tiles and the 260 x 220 map.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/level.h"

namespace authoring {

using graphics::paletteBytes;

struct LevelData {
  std::array<uint8_t, paletteBytes> palette{};  // 6-bit DAC values
  std::vector<uint8_t> tiles = std::vector<uint8_t>(graphics::tileSetBytes);
  std::vector<uint8_t> map = std::vector<uint8_t>(graphics::mapBytes);

  uint8_t cell(int col, int row) const {
    return map[static_cast<std::size_t>(row) * graphics::mapColumns + col];
  }
  // The 256 pixels of tile number t (1 to 143).
  const uint8_t* tile(int t) const {
    return &tiles[static_cast<std::size_t>(t - 1) * graphics::tileBytes];
  }
};

// Reads the three blocks from the first 94576 bytes, as the game does (later bytes are
// ignored). Throws AssetError naming `name` when the file is shorter.
LevelData parseLevelFile(const std::vector<uint8_t>& bytes, const std::string& name);

// The 94576 bytes of the file.
std::vector<uint8_t> levelFileBytes(const LevelData& level);

}  // namespace authoring
