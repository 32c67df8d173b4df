// The demo world as the engine plays it: what the start-up actors need of the map.
#include <gtest/gtest.h>

#include <cstdlib>

#include "driver/program.h"
#include "hosts/headless/headless_host.h"

namespace driver {
namespace {

struct Place {
  int16_t roomCol, roomRow, x, y;
};

Place placeOf(const actors::Actor& a) {
  return {a.roomCol, a.roomRow, a.x, a.y};
}

// Plays the demo data the build packed for `frames` frames, noting where actor `index` stands
// as each frame is presented (after the thinks of the frames before).
std::vector<Place> play(uint32_t frames, uint8_t index, hosts::Recording input = {}) {
  hosts::HeadlessHost host(std::move(input));
  platform::Machine machine(host, {.currentDirectory = TARNBEL_DATA_DIR});
  std::vector<Place> seen;
  Program* program = nullptr;
  Program p(machine, {.lastFrame = frames, .framePresented = [&](uint32_t) {
                        seen.push_back(placeOf(program->actorTable[index]));
                      }});
  program = &p;
  EXPECT_EQ(p.run(), 0);
  return seen;
}

// The scripted character walks his first cycle of 238 frames unblocked (six tiles right in
// frames 54 to 77; two tiles right and one down in all), and the garden keeps him in the start
// room for ten cycles, where unblocked he would drift out in the second.
TEST(DemoWorld, ScriptedCharacterWalksHisFirstCycleFreelyAndStaysInTheStartRoom) {
  constexpr uint32_t cycle = 238;
  const std::vector<Place> seen = play(10 * cycle + 1, 2);
  ASSERT_EQ(seen.size(), 10 * cycle + 1);
  EXPECT_EQ(seen[0].x, 80);
  EXPECT_EQ(seen[0].y, 32);
  EXPECT_EQ(seen[77].x, 80 + 6 * 16);
  EXPECT_EQ(seen[cycle].x, 80 + 2 * 16);
  EXPECT_EQ(seen[cycle].y, 32 + 16);
  for (std::size_t f = 0; f < seen.size(); ++f) {
    ASSERT_EQ(seen[f].roomCol, 13) << "before frame " << f + 1;
    ASSERT_EQ(seen[f].roomRow, 0) << "before frame " << f + 1;
  }
}

// Every actor starts on floor: the lower half of its box touches no wall. The twin starts with
// a wall on his right (facing down, his right is the map's left edge) and gets going.
TEST(DemoWorld, ActorsStartOnFloorAndTheTwinFollowsTheWall) {
  hosts::HeadlessHost host;
  platform::Machine machine(host, {.currentDirectory = TARNBEL_DATA_DIR});
  Program p(machine, {.lastFrame = 1});
  ASSERT_EQ(p.run(), 0);
  for (uint8_t i = 1; i <= 3; ++i) {
    SCOPED_TRACE(static_cast<int>(i));
    const actors::Actor& a = p.actorTable[i];
    const actors::ProbeCells cells = actors::probeCells(a.x, a.y);
    for (int row : {cells.rowTop, cells.rowBottom}) {
      for (int col : {cells.colLeft, cells.colRight}) {
        EXPECT_FALSE(p.world.isWall(a.roomCol + col, a.roomRow + row));
      }
    }
  }
  EXPECT_TRUE(p.world.isWall(0, 1));
  const std::vector<Place> twin = play(500, 3);
  int farthest = 0;
  for (const Place& t : twin) {
    farthest = std::max(farthest,
                        std::abs(t.roomCol * 16 + t.x - 16) + std::abs(t.roomRow * 16 + t.y - 16));
  }
  EXPECT_GT(farthest, 64) << "the twin hardly moved";
}

// Holding Down from the start takes the hero down the meadow strip and out of the start room
// through its bottom opening.
TEST(DemoWorld, HeroWalksOutOfTheStartRoom) {
  hosts::Recording input;
  input.events = {{0, platform::InputEvent::Kind::key, 0x50}};
  const std::vector<Place> hero = play(60, 1, input);
  EXPECT_EQ(hero.back().roomCol, 13);
  EXPECT_EQ(hero.back().roomRow, 11);
}

}  // namespace
}  // namespace driver
