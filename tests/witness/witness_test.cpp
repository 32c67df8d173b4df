// The finish check's witness: the hero's walk planned frame by frame as the engine moves him,
// the code-built quest and its variants proven by playing them to their endings, The Silent
// Bell proven from its sources, and a world whose search passes but whose game cannot be won
// told with the reason.
#include "witness/witness.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "authoring/level_data.h"
#include "authoring/world_pack.h"
#include "driver/program.h"
#include "support/quest_world.h"
#include "witness/witness_plan.h"

namespace witness {
namespace {

using driver::TriggerKind;
using testing_support::Quest;

std::shared_ptr<const platform::MemoryFolder> dataOf(const Quest& q) {
  authoring::LevelData level;
  level.map = q.map;
  auto data = std::make_shared<platform::MemoryFolder>();
  data->push_back({driver::levelFileName, authoring::levelFileBytes(level)});
  data->push_back({driver::worldFileName, driver::encodeWorldFile(q.world())});
  return data;
}

TEST(WitnessWalk, TakesTheFewestFramesTheEngineMovesTheHeroIn) {
  // Room (0, 0) floor with a wall across row 3 but for its cell 6; room (1, 0) beyond.
  std::vector<uint8_t> map(260 * 220, 10);
  for (int r = 1; r <= 9; ++r)
    for (int c = 1; c <= 20; ++c) map[static_cast<std::size_t>(r * 260 + c)] = 1;
  for (int c = 1; c <= 12; ++c)
    if (c != 6) map[static_cast<std::size_t>(3 * 260 + c)] = 10;
  actors::World world;
  world.levelMap = map.data();
  struct Case {
    const char* what;
    Spot from;
    std::function<bool(Spot)> goal;
    int frames;  // -1: no way
  };
  const Case cases[] = {
      {"three cells right, 4 pixels a frame", {0, 0, 16, 64}, [](Spot s) { return s.x == 64; }, 12},
      {"already there", {0, 0, 16, 64}, [](Spot s) { return s.x == 16; }, 0},
      // Five cells right to the gap, then three up: only there does his probe, the lower half
      // of his box, pass the wall.
      {"through the gap in the wall",
       {0, 0, 16, 64},
       [](Spot s) { return s.y == 16; },
       5 * 4 + 3 * 4},
      {"across the room edge in one frame",
       {0, 0, 192, 64},
       [](Spot s) { return s.roomCol == 13; },
       1},
      {"a goal walled off", {0, 0, 16, 64}, [](Spot s) { return s.roomRow == 11; }, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto walk = shortestWalk(world, c.from, c.goal);
    if (c.frames < 0) {
      EXPECT_FALSE(walk.has_value());
      continue;
    }
    ASSERT_TRUE(walk.has_value());
    EXPECT_EQ(static_cast<int>(walk->size()), c.frames);
    // Each move is one the engine makes from where the one before left the hero.
    Spot at = c.from;
    for (const Move& m : *walk) {
      actors::Actor hero = actorAt(at);
      const int16_t d = m.arrow == Arrow::right || m.arrow == Arrow::down ? 4 : -4;
      const bool across = m.arrow == Arrow::right || m.arrow == Arrow::left;
      ASSERT_TRUE(hero.tryMove(world, across ? d : int16_t{0}, across ? int16_t{0} : d));
      EXPECT_EQ(spotOf(hero), m.to);
      at = m.to;
    }
    if (!walk->empty()) {
      EXPECT_TRUE(c.goal(walk->back().to));
    }
  }
}

TEST(Witness, TheQuestAndItsVariantsArePlayedToTheirEndings) {
  struct Case {
    const char* what;
    std::function<void(Quest&)> change;
  };
  const Case cases[] = {
      {"the key, the door, the chest and the exit", [](Quest&) {}},
      {"stairs into a sealed room",
       [](Quest& q) {
         q.events[3].trigger = {
             .kind = TriggerKind::enterCells, .col0 = 30, .row0 = 5, .col1 = 30, .row1 = 5};
         q.events.push_back(
             {{.kind = TriggerKind::enterCells, .col0 = 24, .row0 = 9, .col1 = 24, .row1 = 9},
              "if gem\nmove 28 2"});
       }},
      {"the chest struck with the boomerang",
       [](Quest& q) { q.on("chest").trigger.kind = TriggerKind::hit; }},
      {"coins counted to the amount the exit asks",
       [](Quest& q) {
         q.figures.push_back({"coin", 5, 8});
         q.figures.push_back({"coin2", 8, 2});
         q.events.push_back({{.kind = TriggerKind::touch}, "add coins 1\nhide self", "coin"});
         q.events.push_back({{.kind = TriggerKind::touch}, "add coins 1\nhide self", "coin2"});
         q.events[3].text = "if gem and coins >= 3\nend You found the gem";
       }},
      {"a keeper who walks to and fro", [](Quest& q) { q.figures[0].script = "\"Hello\"r8l8"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Quest q;
    c.change(q);
    const authoring::FinishResult finish = q.check();
    ASSERT_TRUE(finish.finishable) << finish.fault;
    ASSERT_EQ(finish.happenings.size(), finish.walkthrough.size());
    const WitnessResult played = playWitness(dataOf(q), finish.happenings);
    EXPECT_TRUE(played.proven) << played.why;
    EXPECT_EQ(played.why, "");
    // The closing text stays 300 ticks; the walk before it takes some.
    EXPECT_GT(played.ticks, driver::endingHoldTicks);
    EXPECT_NE(played.recording.find("key 0x"), std::string::npos);
  }
}

TEST(Witness, TheSilentBellIsProvenFromItsSources) {
  const std::filesystem::path map = TARNBEL_ASSETS_DIR "/worlds/quest/world.tmx";
  std::optional<authoring::FinishResult> finish;
  const authoring::CheckReport report =
      authoring::checkMapSources(map, authoring::readTmx(map), &finish);
  ASSERT_TRUE(report.ok());
  ASSERT_TRUE(finish && finish->finishable);
  const WitnessResult played =
      playWitness(dataFilesOf(authoring::packWorldSources(map)), finish->happenings);
  EXPECT_TRUE(played.proven) << played.why;
  // Played again, the same keys at the same ticks: the engine is deterministic, and so is
  // the plan.
  const WitnessResult again =
      playWitness(dataFilesOf(authoring::packWorldSources(map)), finish->happenings);
  EXPECT_EQ(again.recording, played.recording);
  EXPECT_EQ(again.ticks, played.ticks);
}

TEST(Witness, AWorldTheGameCannotFinishIsToldWhy) {
  struct Case {
    const char* what;
    std::function<void(Quest&)> change;
    const char* why;
  };
  const Case cases[] = {
      // The search takes a trigger's cells as a place the hero may enter, never one he must:
      // it finds the way, but the only passage clears the key on his way through.
      {"a trap on the only way",
       [](Quest& q) {
         q.events.push_back(
             {{.kind = TriggerKind::enterCells, .col0 = 12, .row0 = 5, .col1 = 12, .row1 = 5},
              "clear key\nhide chest"});
       },
       "the game did not end; actor 3 was hidden when the hero was to make touching actor 3 "
       "happen (step 3 of the walkthrough)"},
      // The search lets the boomerang hit anywhere in the actor's room; in the game it turns
      // back at the ledge's wall, a box short of the chest.
      {"a chest on a ledge the boomerang cannot reach",
       [](Quest& q) {
         q.on("chest").trigger.kind = TriggerKind::hit;
         q.wall(14, 1, 24, 2);
         q.figures[1].row = 1;
         q.floor(20, 1, 20, 1);
       },
       "no way leads on the map as it now is from cell (10, 5) to the boomerang hitting actor 3 "
       "(step 3 of the walkthrough)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Quest q;
    c.change(q);
    const authoring::FinishResult finish = q.check();
    ASSERT_TRUE(finish.finishable) << finish.fault;
    WitnessLimits limits;
    limits.framesPerStep = 1500;
    const WitnessResult played = playWitness(dataOf(q), finish.happenings, limits);
    EXPECT_FALSE(played.proven);
    EXPECT_NE(played.why.find(c.why), std::string::npos) << played.why;
  }
}

}  // namespace
}  // namespace witness
