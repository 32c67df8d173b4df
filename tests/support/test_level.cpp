// Hand-made level files for tests.
#include "support/test_level.h"

#include <fstream>
#include <random>
#include <stdexcept>

namespace testing_support {

// Builds a level in memory as palette, tile pictures and map, and joins the three into a file
// image when it is written. The constructor gives a complete open level, and the room helpers then
// overwrite map cells, so the last write to a cell wins. File writing is shared with other
// fixtures, and a temporary directory class gives them a place to write to.
TestLevel::TestLevel() : tiles(143 * 256), map_(260 * 220, 1) {
  for (int i = 0; i < 256; ++i) {
    palette[3 * i] = static_cast<uint8_t>(i % 64);
    palette[3 * i + 1] = static_cast<uint8_t>((i / 4) % 64);
    palette[3 * i + 2] = static_cast<uint8_t>(63 - i % 64);
  }
  for (int t = 1; t <= 143; ++t) {
    // Tile numbers start at 1, so tile 1's picture is at offset 0 and tile 0 has none.
    uint8_t* tile = &tiles[static_cast<std::size_t>(t - 1) * 256];
    std::fill(tile, tile + 256, static_cast<uint8_t>(t));
    tile[0] = static_cast<uint8_t>(255 - t);
    tile[255] = 0;
  }
  for (int c = 0; c < 260; ++c) cell(c, 0) = cell(c, 219) = 10;
  for (int r = 0; r < 220; ++r) cell(0, r) = cell(259, r) = 10;
}

void TestLevel::wallRoomBorder(int roomCol, int roomRow, uint8_t tile) {
  for (int c = 0; c < 13; ++c)
    setRoomCell(roomCol, roomRow, c, 0, tile), setRoomCell(roomCol, roomRow, c, 10, tile);
  for (int r = 0; r < 11; ++r)
    setRoomCell(roomCol, roomRow, 0, r, tile), setRoomCell(roomCol, roomRow, 12, r, tile);
}

TestLevel TestLevel::walledRooms() {
  TestLevel level;
  // Steps by whole rooms of 13 x 11 cells, which gives 20 x 20 rooms.
  for (int row = 0; row < 220; row += 11) {
    for (int col = 0; col < 260; col += 13) {
      // Tiles 10 to 29; rooms that share an edge always differ. The room at (13, 11) gets 10 + (1
      // + 1) = 12.
      level.wallRoomBorder(col, row, static_cast<uint8_t>(10 + (col / 13 + row / 11) % 20));
      // Openings come after the border, which would wall them up again. Neighbouring borders lie
      // back to back, so each room opens its own side; the map's outer edge stays closed (247 =
      // 260 - 13, 209 = 220 - 11).
      if (col > 0) level.setRoomCell(col, row, 0, 5, 1);
      if (col < 247) level.setRoomCell(col, row, 12, 5, 1);
      if (row > 0) level.setRoomCell(col, row, 6, 0, 1);
      if (row < 209) level.setRoomCell(col, row, 6, 10, 1);
    }
  }
  return level;
}

std::vector<uint8_t> TestLevel::bytes() const {
  // The order is the file's layout: 768 + 143 * 256 + 260 * 220 = 94576 bytes.
  std::vector<uint8_t> out(palette.begin(), palette.end());
  out.insert(out.end(), tiles.begin(), tiles.end());
  out.insert(out.end(), map_.begin(), map_.end());
  return out;
}

void TestLevel::write(const std::filesystem::path& path) const {
  writeFile(path, bytes());
}

void writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // A failed open also ends up here, since it leaves the stream in a failed state.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

TempDir::TempDir() {
  std::random_device rd;
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate =
        std::filesystem::temp_directory_path() / ("tarnbel-test-" + std::to_string(rd()));
    // False means the name already exists, so another is tried. Only a directory created here is
    // kept, and thus removed later.
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary directory");
}

TempDir::~TempDir() {
  // The error code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace testing_support
