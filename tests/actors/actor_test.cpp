// The actor record's construction, applySteps and tryMove on small hand-made maps.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "actors/actor.h"
#include "support/actor_world.h"

namespace actors {
namespace {

using testing_support::ActorWorld;
using testing_support::testRoomCol;
using testing_support::testRoomRow;
using Cell = std::pair<int, int>;  // (c, r) in the test room

TEST(ActorRecord, TheFirstDepthKeyIsTheRoomColumnPlusX) {
  // The key the first frame's sort uses, before any drawing has given the actor its own.
  EXPECT_EQ(Actor(7, 13, 22, 32, 16).depthKey, 45);
  EXPECT_EQ(Actor(1, 0, 209, 0, 160).depthKey, 0);
}

TEST(ApplySteps, StepsFacingAndAnimation) {
  // The actor starts at (96, 72): cell column 6, its lower half in cell row 5. The wall at
  // (7, 5) is the cell to its right; the one at (6, 4) is reached by its first step up.
  struct Case {
    const char* name;
    int16_t stepsX, stepsY, animStep, facing;
    std::vector<Cell> walls;
    std::vector<int16_t> animAfterEachCall;
    int dx, dy;
    int16_t endStepsX, endStepsY, endFacing;
  };
  // clang-format off
  const Case cases[] = {
      {"nothing pending: animation stops, facing stays", 0, 0, 2, direction::right, {}, {0}, 0, 0, 0, 0, direction::right},
      {"three steps down, then standing", 0, 3, 0, direction::left, {}, {1, 2, 3, 0}, 0, 12, 0, 0, direction::down},
      {"down and left in one call: diagonal, facing sideways", -2, 2, 0, direction::up, {}, {1}, -4, 4, -1, 1, direction::left},
      {"right into a wall: turns, loses the steps, still animates", 5, 0, 0, direction::down, {{7, 5}}, {1}, 0, 0, 0, 0, direction::right},
      {"up into a wall: the rest of the steps is lost", 0, -3, 1, direction::down, {{6, 4}}, {2, 0}, 0, 0, 0, 0, direction::up},
      {"up and right", 1, -1, 3, direction::down, {}, {0}, 4, -4, 0, 0, direction::right},
      {"left", -1, 0, 0, direction::down, {}, {1}, -4, 0, 0, 0, direction::left},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ActorWorld w;
    for (const auto& [col, row] : c.walls) w.wall(col, row);
    Actor a(1, testRoomCol, testRoomRow, 96, 72);
    a.stepsX = c.stepsX;
    a.stepsY = c.stepsY;
    a.animStep = c.animStep;
    a.facing = c.facing;
    std::vector<int16_t> anims;
    for (std::size_t i = 0; i < c.animAfterEachCall.size(); ++i) {
      a.applySteps(w.world);
      anims.push_back(a.animStep);
    }
    EXPECT_EQ(anims, c.animAfterEachCall);
    EXPECT_EQ(a.x, 96 + c.dx);
    EXPECT_EQ(a.y, 72 + c.dy);
    EXPECT_EQ(a.stepsX, c.endStepsX);
    EXPECT_EQ(a.stepsY, c.endStepsY);
    EXPECT_EQ(a.facing, c.endFacing);
    EXPECT_EQ(a.roomCol, testRoomCol);
    EXPECT_EQ(a.roomRow, testRoomRow);
  }
}

TEST(TryMove, OnlyTheLowerHalfOfTheBoxCollides) {
  struct Move {
    int16_t dx, dy;
    bool moved;
    int16_t x, y;
  };
  struct Case {
    const char* name;
    std::vector<Cell> walls;
    int16_t x, y;
    std::vector<Move> moves;
  };
  // clang-format off
  const Case cases[] = {
      {"the right edge stops at pixel column 191, the last of column 11", {{12, 0}}, 172, 0,
       {{4, 0, true, 176, 0}, {4, 0, false, 176, 0}}},
      {"walking up under a wall row stops at y = 8, the upper half over the wall",
       {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}, 48, 20,
       {{0, -4, true, 48, 16}, {0, -4, true, 48, 12}, {0, -4, true, 48, 8}, {0, -4, false, 48, 8}}},
      {"the bottom row never enters a wall cell below", {{3, 4}}, 48, 40,
       {{0, 4, true, 48, 44}, {0, 4, true, 48, 48}, {0, 4, false, 48, 48}}},
      {"the left column never enters a wall cell", {{2, 3}}, 48, 48,
       {{-4, 0, false, 48, 48}}},
      {"nor does the right column", {{5, 3}}, 56, 48,
       {{4, 0, true, 60, 48}, {4, 0, true, 64, 48}, {4, 0, false, 64, 48}}},
      {"a wall just inside the room to the right never blocks", {{13, 5}}, 188, 80,
       {{4, 0, true, 192, 80}}},
      {"nor one just inside the room to the left", {{-1, 5}}, 4, 80,
       {{-4, 0, true, 0, 80}}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ActorWorld w;
    for (const auto& [col, row] : c.walls) w.wall(col, row);
    Actor a(1, testRoomCol, testRoomRow, c.x, c.y);
    for (const Move& m : c.moves) {
      SCOPED_TRACE(testing::Message()
                   << "move (" << m.dx << ", " << m.dy << ") to " << m.x << ", " << m.y);
      EXPECT_EQ(a.tryMove(w.world, m.dx, m.dy), m.moved);
      EXPECT_EQ(a.x, m.x);
      EXPECT_EQ(a.y, m.y);
      EXPECT_EQ(a.roomCol, testRoomCol);
    }
  }
}

TEST(Probe, TheLowerHalfsCornerCellsWhereverTheBoxStands) {
  // The one probe the movement, the world check and the tests share.
  struct Case {
    int x, y;
    ProbeCells cells;
  };
  const Case cases[] = {
      {0, 0, {0, 0, 0, 0}},          // on the grid: one column, the upper half is not probed
      {0, 8, {0, 0, 1, 1}},          // the middle row in the next cell row
      {4, 4, {0, 1, 0, 1}},          // off the grid both ways
      {40, 36, {2, 3, 2, 3}},        // four cells
      {192, 160, {12, 12, 10, 10}},  // the room's last box
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
    const ProbeCells got = probeCells(c.x, c.y);
    EXPECT_EQ(got.colLeft, c.cells.colLeft);
    EXPECT_EQ(got.colRight, c.cells.colRight);
    EXPECT_EQ(got.rowTop, c.cells.rowTop);
    EXPECT_EQ(got.rowBottom, c.cells.rowBottom);
  }
}

TEST(TryMove, ProbesTheFourCornersOfTheLowerHalf) {
  // From (40, 32) down by 4 to (40, 36): the box's columns 0 and 15 lie in cells 2 and 3, its
  // pixel rows 8 and 15 in cells 2 and 3.
  struct Case {
    Cell wall;
    bool moved;
  };
  const Case cases[] = {
      {{2, 2}, false}, {{3, 2}, false}, {{2, 3}, false}, {{3, 3}, false},
      {{1, 2}, true},  {{4, 3}, true},  {{2, 4}, true},  {{3, 1}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "wall at (" << c.wall.first << ", " << c.wall.second << ")");
    ActorWorld w;
    w.wall(c.wall.first, c.wall.second);
    // Tile numbers are compared unsigned: 255 is a wall as much as 10 is; 9 is floor.
    w.wall(6, 6, 255);
    w.wall(7, 7, 9);
    Actor a(1, testRoomCol, testRoomRow, 40, 32);
    EXPECT_EQ(a.tryMove(w.world, 0, 4), c.moved);
    EXPECT_EQ(a.y, c.moved ? 36 : 32);
  }
  ActorWorld w;
  w.wall(6, 6, 255);
  w.wall(7, 7, 9);
  Actor onWall(1, testRoomCol, testRoomRow, 96, 92);  // lower half in cell (6, 6)
  EXPECT_FALSE(onWall.tryMove(w.world, 0, 4));
  Actor onFloor(1, testRoomCol, testRoomRow, 112, 108);  // lower half in cell (7, 7)
  EXPECT_TRUE(onFloor.tryMove(w.world, 0, 4));
}

TEST(TryMove, RoomChangesAndTheMapEdge) {
  struct Case {
    const char* name;
    int16_t roomCol, roomRow, x, y, dx, dy;
    bool moved;
    int16_t endRoomCol, endRoomRow, endX, endY;
  };
  // clang-format off
  const Case cases[] = {
      {"left edge", 13, 11, 0, 40, -4, 0, true, 0, 11, 192, 40},
      {"right edge", 13, 11, 192, 40, 4, 0, true, 26, 11, 0, 40},
      {"top edge", 13, 11, 48, 0, 0, -4, true, 13, 0, 48, 160},
      {"bottom edge", 13, 11, 48, 160, 0, 4, true, 13, 22, 48, 0},
      {"one step above the bottom stays in the room", 13, 11, 48, 156, 0, 4, true, 13, 11, 48, 160},
      {"off the grid: placed just outside the new room", 13, 11, 190, 40, 4, 0, true, 26, 11, -2, 40},
      {"the boomerang's 8 pixels", 13, 11, 188, 40, 8, 0, true, 26, 11, -4, 40},
      {"beyond the map's left edge: refused", 0, 11, 0, 40, -4, 0, false, 0, 11, 0, 40},
      {"beyond its right edge: refused", 247, 11, 192, 40, 4, 0, false, 247, 11, 192, 40},
      {"beyond its top edge: refused", 13, 0, 48, 0, 0, -4, false, 13, 0, 48, 0},
      {"beyond its bottom edge: refused", 13, 209, 48, 160, 0, 4, false, 13, 209, 48, 160},
      {"the boomerang at the map's left edge: refused", 0, 0, 4, 40, -8, 0, false, 0, 0, 4, 40},
      {"inside a room at the map's edge", 247, 209, 188, 156, 4, 0, true, 247, 209, 192, 156},
      {"and down to its last row", 247, 209, 192, 156, 0, 4, true, 247, 209, 192, 160},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ActorWorld w;
    // The crossing looks at nothing: walls fill every room but the one the actor leaves.
    for (int row = 0; row < 220; ++row)
      for (int col = 0; col < 260; ++col)
        if (col < c.roomCol || col >= c.roomCol + 13 || row < c.roomRow || row >= c.roomRow + 11)
          w.cell(col, row) = 10;
    Actor a(1, c.roomCol, c.roomRow, c.x, c.y);
    EXPECT_EQ(a.tryMove(w.world, c.dx, c.dy), c.moved);
    EXPECT_EQ(a.roomCol, c.endRoomCol);
    EXPECT_EQ(a.roomRow, c.endRoomRow);
    EXPECT_EQ(a.x, c.endX);
    EXPECT_EQ(a.y, c.endY);
  }
}

TEST(TryMove, AnActorOutsideTheMapProbesNothingOutsideIt) {
  // No move of the game puts an actor here, but the constructor checks nothing: cells off the
  // map count as walls.
  ActorWorld w;
  Actor a(1, 250, 209, 160, 48);  // its right column in map column 261
  EXPECT_FALSE(a.tryMove(w.world, 4, 0));
  Actor b(1, -13, 0, 48, 48);
  EXPECT_FALSE(b.tryMove(w.world, 0, 4));
}

}  // namespace
}  // namespace actors
