// The level file and the room renderer, on a small generated level.
#include "graphics/level.h"

#include <gtest/gtest.h>

#include <cstring>

#include "graphics/video.h"
#include "hosts/headless/headless_host.h"
#include "platform/machine.h"
#include "support/test_level.h"

namespace graphics {
namespace {

// Gives each test a level whose map, tile block and background frame come from the machine's heap,
// and a generated level file to go with it. A test edits the file through cell(), then load()
// writes it to disk and reads it into the level, so edits made after load() do not reach what is
// drawn. drawRoom() then paints a window of 13 by 11 cells into the 320-pixel-wide background,
// where pixel() reads the result.
class LevelTest : public ::testing::Test {
 protected:
  LevelTest() {
    level.levelMap = machine.runtime().allocate(mapBytes, {});
    level.tileBlock = machine.runtime().allocate(tileBlockBytes, {});
    background = machine.runtime().allocate(frameBytes, {});
    level.fillCellOffsets();
  }

  // The file goes into the folder that the machine has as its current directory, which is why the
  // bare name finds it.
  void load() {
    file.write(dir.path() / "EDITOR.DAT");
    level.load("EDITOR.DAT", palette);
  }

  uint8_t pixel(int x, int y) const { return background[320 * y + x]; }

  testing_support::TempDir dir;
  testing_support::TestLevel file;
  hosts::HeadlessHost host;
  // Members are built in declaration order: the machine needs dir and host, and level needs the
  // machine, so these lines cannot be reordered freely.
  platform::Machine machine{host, {.currentDirectory = dir.path()}};
  Level level{machine};
  uint8_t palette[768] = {};
  uint8_t* background = nullptr;
};

TEST_F(LevelTest, CellOffsetsAreTheTopLeftPixelsOfRoomViewCells) {
  for (int r = 0; r < roomRows; ++r) {
    for (int c = 0; c < roomColumns; ++c) {
      // 2565 is 8 * 320 + 5, frame pixel (5, 8), and 5120 is 16 rows of 320. Row 1, column 2 gives
      // 7717, which is pixel (37, 24).
      ASSERT_EQ(level.cellOffset(13 * r + c), 2565 + 5120 * r + 16 * c) << r << "," << c;
    }
  }
}

TEST_F(LevelTest, LoadsTheThreeBlocksByteForByte) {
  file.cell(259, 219) = 143;
  file.cell(0, 0) = 1;
  load();
  EXPECT_EQ(std::memcmp(palette, file.palette.data(), 768), 0);
  EXPECT_EQ(std::memcmp(level.tileSet(), file.tiles.data(), tileSetBytes), 0);
  EXPECT_EQ(level.levelMap[0], 1);
  EXPECT_EQ(level.levelMap[mapBytes - 1], 143);
  EXPECT_EQ(level.levelMap[260 * 1 + 0], 10);
}

TEST_F(LevelTest, DrawRoomPlacesEveryCellAndClearsTheBorder) {
  // A distinct tile per cell of the two corner rooms shows the 260-byte rows.
  for (int r = 0; r < 11; ++r) {
    for (int c = 0; c < 13; ++c) {
      // The numbers run from 1 to 1 + 130 + 12 = 143, so no tile repeats within a room; the other
      // corner room counts down from 143 to 1.
      file.cell(c, r) = static_cast<uint8_t>(1 + 13 * r + c);
      file.cell(247 + c, 209 + r) = static_cast<uint8_t>(143 - 13 * r - c);
    }
  }
  load();
  struct Room {
    uint16_t col, row;
  };
  for (const Room room : {Room{0, 0}, Room{247, 209}}) {
    SCOPED_TRACE(room.col);
    // The fill makes a zero in the border proof that drawRoom() wrote it.
    std::memset(background, 77, frameBytes);
    level.drawRoom(room.col, room.row, background);
    for (int r = 0; r < 11; ++r) {
      for (int c = 0; c < 13; ++c) {
        const uint8_t t = file.cell(room.col + c, room.row + r);
        const int x = 5 + 16 * c, y = 8 + 16 * r;
        ASSERT_EQ(pixel(x, y), 255 - t) << c << "," << r;  // top-left marker
        ASSERT_EQ(pixel(x + 8, y + 3), t);
        ASSERT_EQ(pixel(x + 15, y + 15), 0);  // a tile's colour 0 is drawn, not skipped
      }
    }
    // The cells cover x from 5 to 212 and y from 8 to 183, so these points include ones just
    // outside each side.
    for (auto [x, y] : {std::pair{0, 0},
                        {4, 100},
                        {213, 8},
                        {213, 100},
                        {319, 199},
                        {5, 184},
                        {100, 190},
                        {100, 7}}) {
      EXPECT_EQ(pixel(x, y), 0) << x << "," << y;
    }
  }
  // The last cell of the bottom-right room is the last byte of the map.
  EXPECT_EQ(pixel(197, 168), 255 - file.cell(259, 219));
}

TEST_F(LevelTest, ARoomReachingOutsideTheMapIsTheFatalRangeError) {
  load();
  struct Case {
    uint16_t col, row;
    bool fails;
  };
  // 247 + 13 = 260 and 209 + 11 = 220 reach exactly to the map's edges. With 65535, a sum kept in
  // 16 bits would wrap to a small number and seem to fit.
  for (const Case c :
       {Case{247, 209, false}, Case{248, 0, true}, Case{0, 210, true}, Case{65535, 65535, true}}) {
    SCOPED_TRACE(testing::Message() << c.col << "," << c.row);
    const int code = machine.runtime().run([&] { level.drawRoom(c.col, c.row, background); });
    EXPECT_EQ(code, c.fails ? 201 : 0);
  }
}

TEST_F(LevelTest, MapBytesOutsideTheTileSetDrawColour0) {
  // The room drawn starts at column 13, row 0, so these are its columns 1 to 3 in row 1, whose
  // pixels begin at y = 8 + 16 = 24.
  file.cell(13 + 1, 0 + 1) = 0;
  file.cell(13 + 2, 0 + 1) = 144;
  file.cell(13 + 3, 0 + 1) = 255;
  load();
  level.drawRoom(13, 0, background);
  for (int c = 1; c <= 3; ++c) {
    // The diagonal meets each row and each column of the cell once.
    for (int p = 0; p < 16; ++p) ASSERT_EQ(pixel(5 + 16 * c + p, 24 + p), 0) << c;
  }
  EXPECT_EQ(pixel(5 + 16 * 4 + 3, 24 + 3), 1);  // the neighbour is drawn as usual
}

}  // namespace
}  // namespace graphics
