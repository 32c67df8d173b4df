// Hand-made level files for tests: a map with walls where a case needs them.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

class TestLevel {
 public:
  // Every cell floor (tile 1) but the outermost cells of the map, which are wall (tile 10).
  TestLevel();
  // Walls around every room (a tile of its own per room), with an opening in the middle of
  // each inner edge: cell (0, 5) or (12, 5) between rooms side by side, (6, 0) or (6, 10)
  // between rooms one above the other.
  static TestLevel walledRooms();

  uint8_t& cell(int col, int row) { return map_[static_cast<std::size_t>(row) * 260 + col]; }
  // Sets a cell of the room whose top-left map cell is (roomCol, roomRow).
  void setRoomCell(int roomCol, int roomRow, int c, int r, uint8_t tile) {
    cell(roomCol + c, roomRow + r) = tile;
  }
  // Walls around the whole room (its outermost cells).
  void wallRoomBorder(int roomCol, int roomRow, uint8_t tile = 10);

  // Palette entry i is (i % 64, (i / 4) % 64, 63 - i % 64): distinct from the built-in one.
  std::array<uint8_t, 768> palette{};
  // Tile t (1 to 143) is filled with colour t, with colour 255 - t on its top-left pixel and
  // its bottom-right pixel 0, so tests can tell tiles, corners and orientation apart.
  std::vector<uint8_t> tiles;

  // The 94576 bytes of EDITOR.DAT.
  std::vector<uint8_t> bytes() const;
  void write(const std::filesystem::path& path) const;

 private:
  std::vector<uint8_t> map_;
};

// A fresh empty directory under the system's temporary directory, removed on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

void writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

}  // namespace testing_support
