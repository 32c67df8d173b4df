// The demo world keeps its actors where the game needs them: the scripted character's first
// walk runs free and later ones stay in the start room; the wall follower starts against a wall.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "lib/asset_files.h"
#include "lib/commands.h"
#include "lib/level_data.h"
#include "support/test_level.h"

namespace {

const std::string script =
    "40-\"grrr\"10-5r\"well...\"20-\"Nothing here...\"25-\"\"4dr10-\"Got it !\"20-\"\"5l4urd\"I'm "
    "to old for "
    "this job !\"";

// Just enough of the actor rules to walk one actor over a map: moves of 4 pixels with room
// changes, collision on the lower half of the box, and the script interpreter.
struct Walker {
  const assets::LevelData& level;
  int roomCol, roomRow, x, y;
  int stepsX = 0, stepsY = 0, facing = 0;
  int scriptPos = 0, scriptWait = 0;
  int blocked = 0;

  bool wall(int c, int r) const { return level.cell(roomCol + c, roomRow + r) >= 10; }

  bool tryMove(int dx, int dy) {
    const int nx = x + dx;
    if (nx < 0) return roomCol -= 13, x += 192, true;
    const int cL = nx / 16, cR = (nx + 15) / 16;
    if (cR > 12) return roomCol += 13, x -= 192, true;
    const int ny = y + dy;
    if (ny < 0) return roomRow -= 11, y += 160, true;
    const int rT = (ny + 8) / 16, rB = (ny + 15) / 16;
    if (rB > 10) return roomRow += 11, y -= 160, true;
    if (wall(cL, rT) || wall(cR, rT) || wall(cL, rB) || wall(cR, rB)) return false;
    x = nx, y = ny;
    return true;
  }

  void step(int& steps, int dx, int dy) {
    if (tryMove(dx, dy)) {
      steps += steps > 0 ? -1 : 1;
    } else {
      steps = 0;
      ++blocked;
    }
  }

  void applySteps() {
    if (stepsY > 0) step(stepsY, 0, 4);
    if (stepsY < 0) step(stepsY, 0, -4);
    if (stepsX > 0) step(stepsX, 4, 0);
    if (stepsX < 0) step(stepsX, -4, 0);
  }

  char at(int pos) const {
    return pos >= 1 && pos <= static_cast<int>(script.size())
               ? script[static_cast<std::size_t>(pos - 1)]
               : 0;
  }
  static bool digit(char c) { return c >= '0' && c <= '9'; }

  void think() {
    if (stepsX == 0 && stepsY == 0) {
      if (scriptPos == static_cast<int>(script.size())) scriptPos = 0;
      if (scriptWait == 0) {
        const char c = at(++scriptPos);
        if (c >= '1' && c <= '9') {
          do scriptWait = scriptWait * 10 + (at(scriptPos++) - '0');
          while (digit(at(scriptPos)));
        } else if (c == '"') {
          while (at(++scriptPos) != '"') {
          }
        }
      } else {
        --scriptWait;
      }
      switch (at(scriptPos)) {
        case 'u':
          stepsY = -4;
          break;
        case 'd':
          stepsY = 4;
          break;
        case 'l':
          stepsX = -4;
          break;
        case 'r':
          stepsX = 4;
          break;
        default:
          break;
      }
    }
    applySteps();
  }

  // The wall follower: right turn, straight on, left turn, back.
  void follow() {
    static constexpr int dx[4] = {0, -4, 0, 4}, dy[4] = {4, 0, -4, 0};
    for (int turn : {1, 0, 3, 2}) {
      const int d = (facing + turn) % 4;
      if (tryMove(dx[d], dy[d])) {
        facing = d;
        return;
      }
    }
  }
};

class DemoWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ostringstream out, err;
    const std::string file = (dir.path() / "EDITOR.DAT").string();
    ASSERT_EQ(
        assets::runTool({"pack-level", std::string(TARNBEL_ASSETS_DIR) + "/world.tmx", "-o", file},
                        out, err),
        0)
        << err.str();
    level = assets::parseLevelFile(assets::readFileBytes(file), file);
  }
  testing_support::TempDir dir;
  assets::LevelData level;
};

TEST_F(DemoWorld, ScriptedCharacterWalksHisFirstCycleFreelyAndStaysForTen) {
  constexpr int cycleFrames = 238;
  Walker gandalf{level, 13, 0, 80, 32};
  for (int frame = 1; frame <= 10 * cycleFrames; ++frame) {
    gandalf.think();
    ASSERT_EQ(gandalf.roomCol, 13) << "left the start room in frame " << frame;
    ASSERT_EQ(gandalf.roomRow, 0) << "left the start room in frame " << frame;
    if (frame == cycleFrames) {
      EXPECT_EQ(gandalf.blocked, 0) << "the first cycle was blocked";
      EXPECT_EQ(gandalf.x, 80 + 32);  // two tiles right and one down
      EXPECT_EQ(gandalf.y, 32 + 16);
      EXPECT_EQ(gandalf.scriptPos, static_cast<int>(script.size()));
    }
  }
  EXPECT_GT(gandalf.blocked, 0) << "unblocked he would have drifted out long ago";
}

TEST_F(DemoWorld, WallFollowerStartsBesideAWallAndStaysInTheMap) {
  EXPECT_LT(level.cell(1, 1), 10) << "his cell";
  EXPECT_GE(level.cell(0, 1), 10) << "the wall on his right as he faces down";
  Walker twin{level, 0, 0, 16, 16};
  for (int frame = 0; frame < 20000; ++frame) {
    twin.follow();
    ASSERT_TRUE(twin.roomCol >= 0 && twin.roomCol <= 247 && twin.roomRow >= 0 &&
                twin.roomRow <= 209)
        << "frame " << frame;
  }
}

TEST_F(DemoWorld, HeroStartsOnFloorAndCanWalkOut) {
  Walker hero{level, 13, 0, 32, 16};
  EXPECT_TRUE(hero.tryMove(0, 4));
  // Down the meadow strip and out through the opening at the bottom of the start room.
  for (int i = 0; i < 40 && hero.roomRow == 0; ++i) ASSERT_TRUE(hero.tryMove(0, 4)) << "step " << i;
  EXPECT_EQ(hero.roomRow, 11);
}

}  // namespace
