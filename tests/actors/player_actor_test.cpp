// The hero's think: direction input, the throw, the boomerang's flight, bounce and catch.
#include "actors/player_actor.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "actors/actor.h"
#include "support/actor_world.h"

namespace actors {
namespace {

using testing_support::ActorWorld;
using testing_support::testRoomCol;
using testing_support::testRoomRow;

// One frame as the driver runs it: the room on screen is the hero's as the frame begins.
void frame(ActorWorld& w, PlayerActor& hero) {
  w.frame().currentRoomCol = hero.roomCol;
  w.frame().currentRoomRow = hero.roomRow;
  hero.think(w.world);
}

void hold(ActorWorld& w, std::initializer_list<uint8_t> keys) {
  w.controls().keyTable.clear();
  for (const uint8_t k : keys) w.controls().keyTable[k] = input::KeyTable::down;
}

TEST(BoomerangDecisions, VelocityAndCatch) {
  const Delta down = facingDelta(direction::down, boomerangSpeed),
              left = facingDelta(direction::left, boomerangSpeed),
              up = facingDelta(direction::up, boomerangSpeed),
              right = facingDelta(direction::right, boomerangSpeed);
  EXPECT_EQ(
      (std::vector<int>{down.dx, down.dy, left.dx, left.dy, up.dx, up.dy, right.dx, right.dy}),
      (std::vector<int>{0, 8, -8, 0, 0, -8, 8, 0}));
  struct Case {
    int16_t ax, ay, bx, by;
    bool same;
  };
  // clang-format off
  const Case cases[] = {
      {16, 80, 31, 95, true}, {16, 80, 32, 80, false}, {16, 80, 16, 96, false},
      {-4, 80, 0, 80, true},   // truncation towards zero: -4 div 16 is 0
      {-20, 80, 0, 80, false},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ax << "," << c.ay << " / " << c.bx << "," << c.by);
    EXPECT_EQ(sameTile(Actor(1, 13, 11, c.ax, c.ay), Actor(1, 26, 0, c.bx, c.by)), c.same);
  }
}

TEST(Hero, DirectionInput) {
  namespace scan = input::scan;
  enum Stick { none, stickDown, stickLeft, stickUp, stickRight, stickDownRight };
  struct Case {
    const char* name;
    std::initializer_list<uint8_t> keys;
    Stick stick;
    int dx, dy;
    int16_t facing, animStep;
  };
  // clang-format off
  const Case cases[] = {
      {"nothing held: no step, facing kept", {}, none, 0, 0, direction::right, 0},
      {"Down", {scan::down}, none, 0, 4, direction::down, 1},
      {"Up over Down", {scan::down, scan::up}, none, 0, -4, direction::up, 1},
      {"Right over Left", {scan::left, scan::right}, none, 4, 0, direction::right, 1},
      {"Down and Right: diagonal, facing sideways", {scan::down, scan::right}, none, 4, 4, direction::right, 1},
      {"Up and Left", {scan::up, scan::left}, none, -4, -4, direction::left, 1},
      {"the stick alone", {}, stickLeft, -4, 0, direction::left, 1},
      {"the stick diagonally", {}, stickDownRight, 4, 4, direction::right, 1},
      {"stick Up over key Down", {scan::down}, stickUp, 0, -4, direction::up, 1},
      {"stick Right over key Left", {scan::left}, stickRight, 4, 0, direction::right, 1},
      {"key Up over stick Down", {scan::up}, stickDown, 0, -4, direction::up, 1},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ActorWorld w;
    Controls& in = w.controls();
    in.joystickDown = c.stick == stickDown || c.stick == stickDownRight;
    in.joystickUp = c.stick == stickUp;
    in.joystickLeft = c.stick == stickLeft;
    in.joystickRight = c.stick == stickRight || c.stick == stickDownRight;
    hold(w, c.keys);
    PlayerActor hero(1, testRoomCol, testRoomRow, 96, 80);
    hero.facing = direction::right;
    hero.animStep = 2;
    frame(w, hero);
    EXPECT_EQ(hero.x, 96 + c.dx);
    EXPECT_EQ(hero.y, 80 + c.dy);
    EXPECT_EQ(hero.facing, c.facing);
    EXPECT_EQ(hero.animStep, c.animStep == 1 ? 3 : 0);  // advanced from 2, or stopped
    EXPECT_EQ(hero.stepsX, 0);                          // one step per frame, all used
    EXPECT_EQ(hero.stepsY, 0);
    EXPECT_EQ(w.frame().drawCount, 3);
  }
}

TEST(Hero, ThrowFliesTwoMovesInItsFirstFrame) {
  namespace scan = input::scan;
  struct Case {
    const char* name;
    int16_t facing;
    std::initializer_list<uint8_t> keys;
    bool button1;
    int boomerangDx, boomerangDy, heroDx;
    int16_t heroFacing;
  };
  // clang-format off
  const Case cases[] = {
      {"facing down", direction::down, {scan::ctrl}, false, 0, 16, 0, direction::down},
      {"facing left", direction::left, {scan::ctrl}, false, -16, 0, 0, direction::left},
      {"facing up", direction::up, {scan::ctrl}, false, 0, -16, 0, direction::up},
      {"facing right", direction::right, {scan::ctrl}, false, 16, 0, 0, direction::right},
      {"button 1 throws too", direction::up, {}, true, 0, -16, 0, direction::up},
      {"the throw uses the facing from before the hero turns", direction::down, {scan::ctrl, scan::left}, false, 0, 16, -4, direction::left},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ActorWorld w;
    w.controls().joystickButton1 = c.button1;
    hold(w, c.keys);
    w.boomerang = Actor(3, 0, 0, 4, 4);
    w.boomerang.facing = direction::left;
    w.boomerang.animStep = 3;
    w.boomerang.speech.assign("old label");
    PlayerActor hero(1, testRoomCol, testRoomRow, 96, 80);
    hero.facing = c.facing;
    frame(w, hero);
    EXPECT_EQ(w.frame().drawCount, 4);
    EXPECT_EQ(w.boomerang.roomCol, testRoomCol);
    EXPECT_EQ(w.boomerang.roomRow, testRoomRow);
    EXPECT_EQ(w.boomerang.x, 96 + c.boomerangDx);
    EXPECT_EQ(w.boomerang.y, 80 + c.boomerangDy);
    EXPECT_EQ(w.boomerang.spriteBase, 25);
    EXPECT_EQ(w.boomerang.facing, direction::down);
    EXPECT_EQ(w.boomerang.animStep, 1);  // one flight move inside the room
    EXPECT_TRUE(w.boomerang.speech.empty());
    EXPECT_EQ(hero.x, 96 + c.heroDx);
    EXPECT_EQ(hero.facing, c.heroFacing);
  }
}

TEST(Hero, NoThrowWhileOneFlies) {
  ActorWorld w;
  hold(w, {input::scan::ctrl});
  w.frame().drawCount = 4;
  w.boomerang = Actor(25, testRoomCol, testRoomRow, 40, 16);
  w.boomerang.stepsX = 8;
  PlayerActor hero(1, testRoomCol, testRoomRow, 96, 80);
  frame(w, hero);
  EXPECT_EQ(w.boomerang.x, 48);  // one flight move, no new throw
  EXPECT_EQ(w.boomerang.y, 16);
  EXPECT_EQ(w.frame().drawCount, 4);
}

TEST(Hero, BoomerangBlockedAtOnceIsCaughtInTheSameFrame) {
  ActorWorld w;
  w.wall(7, 5);  // the cell right of the hero
  hold(w, {input::scan::ctrl});
  PlayerActor hero(1, testRoomCol, testRoomRow, 96, 80);
  hero.facing = direction::right;
  frame(w, hero);
  EXPECT_EQ(w.frame().drawCount, 3);
  EXPECT_EQ(w.boomerang.x, 96);
  EXPECT_EQ(w.boomerang.y, 80);
  EXPECT_EQ(w.boomerang.animStep, 0);  // it never moved
}

// Frames from the throw until the boomerang is gone or `limit` frames have passed: its x and
// the flight flag after each one.
struct Flight {
  std::vector<int16_t> x;
  std::vector<uint8_t> drawCount;
};

Flight throwAndWatch(ActorWorld& w, PlayerActor& hero, int limit) {
  Flight f;
  hold(w, {input::scan::ctrl});
  for (int k = 0; k < limit; ++k) {
    frame(w, hero);
    hold(w, {});
    f.x.push_back(w.boomerang.x);
    f.drawCount.push_back(w.frame().drawCount);
    if (w.frame().drawCount == 3) break;
  }
  return f;
}

TEST(Hero, BoomerangBouncesBackAlongACorridorAndIsCaught) {
  ActorWorld w;
  w.walls(0, 4, 12, 4);
  w.walls(0, 6, 12, 6);
  w.wall(10, 5);  // the corridor's end
  PlayerActor hero(1, testRoomCol, testRoomRow, 16, 80);
  hero.facing = direction::right;
  const Flight f = throwAndWatch(w, hero, 100);

  // Out 8 pixels a frame (two moves in the throw's frame) until its right column would enter
  // the wall in cell column 10, i.e. up to x = 144; a blocked frame; back until its tile is
  // the hero's, x = 24.
  std::vector<int16_t> expected;
  for (int16_t x = 32; x <= 144; x += 8) expected.push_back(x);
  expected.push_back(144);
  for (int16_t x = 136; x >= 24; x -= 8) expected.push_back(x);
  EXPECT_EQ(f.x, expected);
  ASSERT_EQ(f.drawCount.size(), expected.size());
  for (std::size_t k = 0; k + 1 < f.drawCount.size(); ++k)
    EXPECT_EQ(f.drawCount[k], 4) << "frame " << k + 1;
  EXPECT_EQ(f.drawCount.back(), 3);
  EXPECT_EQ(hero.x, 16);  // the hero stood still
  // The animation advances with the flight move of every frame but the blocked one.
  EXPECT_EQ(w.boomerang.animStep, static_cast<int16_t>((expected.size() - 1) % 4));
}

TEST(Hero, BoomerangBouncesAtTheMapsEdge) {
  ActorWorld w;
  PlayerActor hero(1, 0, testRoomRow, 16, 80);
  hero.facing = direction::left;
  const Flight f = throwAndWatch(w, hero, 20);
  EXPECT_EQ(f.x, (std::vector<int16_t>{0, 0, 8, 16}));  // refused at x = 0, back, caught
  EXPECT_EQ(f.drawCount, (std::vector<uint8_t>{4, 4, 4, 3}));
  EXPECT_EQ(w.boomerang.roomCol, 0);
}

TEST(Hero, BoomerangThatLeavesTheRoomVanishes) {
  struct Case {
    const char* name;
    int16_t heroX;
    bool wallBeyond;
    std::vector<int16_t> x;
    std::vector<int16_t> roomCol;
    std::vector<uint8_t> drawCount;
  };
  // clang-format off
  const Case cases[] = {
      {"at the second frame's move", 176, false, {192, 0}, {13, 26}, {4, 3}},
      {"at the throw's flight move", 184, false, {0}, {26}, {3}},
      {"carried over by the unchecked move, gone with the flight move", 188, false, {4}, {26}, {3}},
      {"carried over, blocked beyond, back into the room and caught", 188, true, {-4, 188}, {26, 13}, {4, 3}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ActorWorld w;
    if (c.wallBeyond) w.wall(13 + 1, 5);  // cell (1, 5) of the room to the right
    PlayerActor hero(1, testRoomCol, testRoomRow, c.heroX, 80);
    hero.facing = direction::right;
    std::vector<int16_t> roomCols;
    hold(w, {input::scan::ctrl});
    Flight f;
    for (std::size_t k = 0; k < c.x.size(); ++k) {
      frame(w, hero);
      hold(w, {});
      f.x.push_back(w.boomerang.x);
      f.drawCount.push_back(w.frame().drawCount);
      roomCols.push_back(w.boomerang.roomCol);
    }
    EXPECT_EQ(f.x, c.x);
    EXPECT_EQ(roomCols, c.roomCol);
    EXPECT_EQ(f.drawCount, c.drawCount);
  }
}

TEST(Hero, BoomerangVanishesOnceTheHeroHasChangedRoom) {
  ActorWorld w;
  PlayerActor hero(1, testRoomCol, testRoomRow, 192, 80);
  hero.facing = direction::left;
  hold(w, {input::scan::ctrl, input::scan::right});  // throw left, then step right
  frame(w, hero);
  EXPECT_EQ(hero.roomCol, 26);
  EXPECT_EQ(w.frame().drawCount, 4);
  EXPECT_EQ(w.boomerang.x, 176);
  hold(w, {});
  frame(w, hero);  // the room on screen is now the hero's new one
  EXPECT_EQ(w.boomerang.x, 168);
  EXPECT_EQ(w.boomerang.roomCol, testRoomCol);
  EXPECT_EQ(w.frame().drawCount, 3);
}

}  // namespace
}  // namespace actors
