// A version 2 world's events played by the program on the headless host: each trigger, each
// action, the ending, and a world without events playing as its version 1 file does.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "driver/program.h"
#include "driver/world_events.h"
#include "driver/world_file.h"
#include "graphics/frame.h"
#include "input/key_table.h"
#include "support/program_run.h"
#include "support/test_level.h"

namespace driver {
namespace {

using actors::ActorType;
using platform::InputEvent;

// The hero at (32, 32) of room (0, 0), two still characters (actor 2 at (96, 32), actor 3 at
// (32, 96), right below the hero), the boomerang; flags 0 and 1 off, counter 0 at 0. Actors
// 2 and 3 stand still: their script is one idle character.
WorldFile fixtureWorld() {
  WorldFile w;
  w.version = worldLogicVersion;
  w.actors = {{.type = ActorType::playerActor, .x = 32, .y = 32},
              {.x = 96, .y = 32, .script = "0"},
              {.x = 32, .y = 96, .script = "0"},
              {.spriteBase = 25}};
  w.logic.flags = {{"a", 0}, {"b", 0}};
  w.logic.counters = {{"n", 0}};
  return w;
}

Action count() {
  return {.kind = ActionKind::addCounter, .variable = 0, .amount = 1};
}

hosts::Recording holdKey(uint8_t scan, uint32_t tick = 0) {
  hosts::Recording r;
  r.events = {{tick, InputEvent::Kind::key, scan}};
  return r;
}

class ProgramEventsTest : public testing_support::ProgramRun {
 protected:
  ProgramEventsTest() { level.write(dir.path() / "EDITOR.DAT"); }

  // Runs `world` for `frames` frames, calling `each` after every frame is presented.
  int play(const WorldFile& world, uint32_t frames, hosts::Recording input = {},
           std::function<void(uint32_t)> each = nullptr) {
    testing_support::writeFile(dir.path() / "WORLD.DAT", encodeWorldFile(world));
    return run({.lastFrame = frames, .framePresented = std::move(each)}, std::move(input));
  }
  uint8_t counter() const { return program->events->state.counters[0]; }
  uint8_t flag(size_t i) const { return program->events->state.flags[i]; }
  // The frame after which counter 0 first reached `value`, 0 for never.
  uint32_t frameCounterReached(const WorldFile& world, uint32_t frames, hosts::Recording input,
                               uint8_t value) {
    uint32_t at = 0;
    play(world, frames, std::move(input), [&](uint32_t f) {
      if (at == 0 && program->events && program->events->state.counters[0] >= value) at = f;
    });
    return at;
  }
};

TEST_F(ProgramEventsTest, TheStartFiresOnceAndTouchesFireWhenTheyBegin) {
  WorldFile w = fixtureWorld();
  w.logic.events = {{.trigger = {.kind = TriggerKind::start},
                     .actions = {{.kind = ActionKind::setFlag, .variable = 0}}},
                    {.trigger = {.kind = TriggerKind::touch, .actor = 2}, .actions = {count()}}};
  // Standing still, nothing touches actor 2.
  ASSERT_EQ(play(w, 20), 0);
  EXPECT_EQ(flag(0), 1);
  EXPECT_EQ(counter(), 0);
  // Walking right at 4 pixels a frame from x 32, the hero's box reaches actor 2's at x 96 -
  // 15 and walks on through it (actors never collide): one touch for the whole overlap.
  ASSERT_EQ(play(w, 40, holdKey(input::scan::right)), 0);
  EXPECT_EQ(counter(), 1);
  EXPECT_GT(program->actorTable[1].x, 96 + 16);
}

TEST_F(ProgramEventsTest, ConditionsGateEventsInTheFilesOrder) {
  WorldFile w = fixtureWorld();
  // Event 1 needs flag 0, which event 2 sets in the same frame: only the next start would see
  // it, and there is none. Event 3, after event 2, sees it at once.
  const ConditionNode aOn{.op = ConditionOp::equal, .variable = 0, .value = 1};
  w.logic.events = {
      {.trigger = {.kind = TriggerKind::start}, .condition = {aOn}, .actions = {count()}},
      {.trigger = {.kind = TriggerKind::start},
       .actions = {{.kind = ActionKind::setFlag, .variable = 0}}},
      {.trigger = {.kind = TriggerKind::start},
       .condition = {aOn},
       .actions = {{.kind = ActionKind::setFlag, .variable = 1}}},
      {.trigger = {.kind = TriggerKind::start},
       .condition = {{.op = ConditionOp::negate}, aOn},
       .actions = {{.kind = ActionKind::addCounter, .variable = 0, .amount = 100}}},
  };
  ASSERT_EQ(play(w, 3), 0);
  EXPECT_EQ(counter(), 0);
  EXPECT_EQ(flag(1), 1);
}

TEST_F(ProgramEventsTest, EnteringACellARectangleOrARoomFiresOnTheWayIn) {
  // Walking right along row 2 from cell (2, 2): the hero's cell is the one under his centre.
  struct Case {
    const char* name;
    Trigger trigger;
    // The first frame whose callback sees the counter at 1: the events of frame k are seen
    // after frame k + 1 is shown, and the key, down from tick 0, moves the hero from frame 2.
    uint32_t frame;
  };
  const Case cases[] = {
      // Centre x 40 + 4(k - 1) reaches cell 5 (x 80) in frame 11.
      {"a cell", {.kind = TriggerKind::enterCells, .col0 = 5, .row0 = 2, .col1 = 5, .row1 = 2}, 12},
      {"a rectangle",
       {.kind = TriggerKind::enterCells, .col0 = 4, .row0 = 0, .col1 = 9, .row1 = 9},
       8},
      {"the start room, as the world starts", {.kind = TriggerKind::enterRoom}, 2},
      // x 192 is the room's edge, reached in frame 41; the next step changes room.
      {"the next room", {.kind = TriggerKind::enterRoom, .col0 = 13}, 43},
      {"a cell on another row",
       {.kind = TriggerKind::enterCells, .col0 = 5, .row0 = 3, .col1 = 5, .row1 = 3},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WorldFile w = fixtureWorld();
    w.logic.events = {{.trigger = c.trigger, .actions = {count()}}};
    EXPECT_EQ(frameCounterReached(w, 60, holdKey(input::scan::right), 1), c.frame);
    EXPECT_EQ(counter(), c.frame ? 1 : 0);  // once only
  }
}

TEST_F(ProgramEventsTest, TheBoomerangHitsTheActorItFliesInto) {
  WorldFile w = fixtureWorld();
  w.logic.events = {{.trigger = {.kind = TriggerKind::hit, .actor = 3}, .actions = {count()}},
                    {.trigger = {.kind = TriggerKind::hit, .actor = 2},
                     .actions = {{.kind = ActionKind::setFlag, .variable = 0}}}};
  // Facing down, the hero throws at actor 3, below him; actor 2, to his right, is never hit.
  hosts::Recording r = holdKey(input::scan::ctrl);
  r.events.push_back({8, InputEvent::Kind::key, input::scan::ctrl | 0x80});
  ASSERT_EQ(play(w, 30, r), 0);
  EXPECT_EQ(counter(), 1);
  EXPECT_EQ(flag(0), 0);
  // No throw, no hit, though the hero stands as close.
  ASSERT_EQ(play(w, 30), 0);
  EXPECT_EQ(counter(), 0);
}

TEST_F(ProgramEventsTest, ConversationsMoveOnByTouchOrByTime) {
  WorldFile w = fixtureWorld();
  // Actor 3 stands on the hero: touched in frame 1. Its lines change by time; actor 2's by
  // each start of the hero touching actor 3, the last line staying.
  w.actors[2].x = 32;
  w.actors[2].y = 40;
  w.logic.events = {
      {.trigger = {.kind = TriggerKind::touch, .actor = 3},
       .actions = {{.kind = ActionKind::say, .actor = 3, .amount = 5, .lines = {"one", "two"}},
                   {.kind = ActionKind::say, .actor = 2, .lines = {"x", "y"}},
                   {.kind = ActionKind::say, .actor = 1, .amount = 3, .lines = {"me"}}}}};
  std::vector<std::string> three, two, hero;
  // Walk down through actor 3 and on, then up again through it: two touches.
  hosts::Recording r = holdKey(input::scan::down);
  r.events.push_back({40, InputEvent::Kind::key, input::scan::down | 0x80});
  r.events.push_back({40, InputEvent::Kind::key, input::scan::up});
  ASSERT_EQ(play(w, 22, r,
                 [&](uint32_t) {
                   three.emplace_back(program->actorTable[3].speech.view());
                   two.emplace_back(program->actorTable[2].speech.view());
                   hero.emplace_back(program->actorTable[1].speech.view());
                 }),
            0);
  // Frame k's label is set after frame k is shown: "one" from frame 2, "two" 5 frames later,
  // then nothing 5 frames after that.
  EXPECT_EQ(three[0], "");
  EXPECT_EQ(three[1], "one");
  EXPECT_EQ(three[5], "one");
  EXPECT_EQ(three[6], "two");
  EXPECT_EQ(three[10], "two");
  EXPECT_EQ(three[11], "");
  // The hero's own label the same way, for 3 frames.
  EXPECT_EQ(hero[1], "me");
  EXPECT_EQ(hero[3], "me");
  EXPECT_EQ(hero[4], "");
  EXPECT_EQ(two[1], "x");
  EXPECT_EQ(two.back(), "y");
}

TEST_F(ProgramEventsTest, ACellChangeIsDrawnAtOnceAndBlocksTheHero) {
  WorldFile w = fixtureWorld();
  // A wall appears at (4, 2), in the hero's way, at the start.
  w.logic.events = {{.trigger = {.kind = TriggerKind::start},
                     .actions = {{.kind = ActionKind::setCell, .amount = 20, .col = 4, .row = 2}}}};
  std::vector<uint8_t> pixel;  // the cell's middle pixel on the screen, frame by frame
  ASSERT_EQ(play(w, 20, holdKey(input::scan::right),
                 [&](uint32_t) {
                   const int x = graphics::roomViewX + 4 * 16 + 8,
                             y = graphics::roomViewY + 2 * 16 + 8;
                   pixel.push_back(machine->vga().memory()[y * graphics::frameWidth + x]);
                 }),
            0);
  EXPECT_EQ(program->level.levelMap[2 * 260 + 4], 20);
  EXPECT_EQ(pixel[0], 1);                   // the first frame is drawn before the start's events
  EXPECT_EQ(pixel[1], 20);                  // the next shows the wall
  EXPECT_EQ(program->actorTable[1].x, 48);  // stopped against it
}

TEST_F(ProgramEventsTest, AHiddenActorNeitherDrawsNorThinksNorIsTouched) {
  WorldFile w = fixtureWorld();
  w.actors[1].script = "rl";  // actor 2 walks a cell right and back, over and over
  w.actors[1].speech = "hi";
  w.logic.events = {{.trigger = {.kind = TriggerKind::start},
                     .actions = {{.kind = ActionKind::hideActor, .actor = 2}}},
                    {.trigger = {.kind = TriggerKind::touch, .actor = 2}, .actions = {count()}}};
  struct Seen {
    std::vector<int16_t> x;       // actor 2's, after each frame
    std::vector<uint8_t> screen;  // frame 10
  };
  auto watch = [this](Seen& seen) {
    return [this, &seen](uint32_t f) {
      seen.x.push_back(program->actorTable[2].x);
      if (f == 10)
        seen.screen.assign(machine->vga().memory(), machine->vga().memory() + graphics::frameBytes);
    };
  };
  Seen hidden, shown;
  ASSERT_EQ(play(w, 30, holdKey(input::scan::right), watch(hidden)), 0);
  EXPECT_EQ(counter(), 0);  // the hero walked through its place
  // It stepped in frame 1, before the start hid it, and never again.
  EXPECT_EQ(hidden.x[1], 100);
  EXPECT_EQ(hidden.x.back(), 100);
  // Shown again at once, the same world walks it, draws its label and has it touched.
  w.logic.events[0].actions.push_back({.kind = ActionKind::showActor, .actor = 2});
  ASSERT_EQ(play(w, 30, holdKey(input::scan::right), watch(shown)), 0);
  EXPECT_GE(counter(), 1);
  EXPECT_NE(std::set<int16_t>(shown.x.begin(), shown.x.end()).size(), 1u);
  ASSERT_EQ(hidden.screen.size(), shown.screen.size());
  EXPECT_NE(hidden.screen, shown.screen);
  // The hidden run's frame is what the shown one would be without the label: the label's
  // pixels are the only difference, all above the actor.
  size_t differ = 0;
  for (size_t i = 0; i < shown.screen.size(); ++i)
    if (hidden.screen[i] != shown.screen[i]) {
      ++differ;
      EXPECT_LT(i / graphics::frameWidth, graphics::roomViewY + 32u);
    }
  EXPECT_GT(differ, 0u);
}

TEST_F(ProgramEventsTest, AScriptAMoveAndASongAreGivenByActions) {
  WorldFile w = fixtureWorld();
  w.channels = {{'A', 0x03, 0x30, 'a', 200}};
  w.logic.songs = {{{'B', 0x03, 0x30, 'c', 200}, {'C', 0x03, 0x30, 'e', 200}}};
  w.logic.events = {
      {.trigger = {.kind = TriggerKind::enterCells, .col0 = 3, .row0 = 0, .col1 = 3, .row1 = 10},
       .actions = {{.kind = ActionKind::setScript, .actor = 3, .lines = {"r"}},
                   {.kind = ActionKind::moveHero, .col = 20, .row = 14},
                   {.kind = ActionKind::playSong, .amount = 1}}}};
  ASSERT_EQ(play(w, 12, holdKey(input::scan::right)), 0);
  const actors::Actor& hero = program->actorTable[1];
  EXPECT_EQ(hero.roomCol, 13);
  EXPECT_EQ(hero.roomRow, 11);
  EXPECT_EQ(hero.y, 3 * 16);
  EXPECT_GT(hero.x, 7 * 16);  // moved there, then walked on
  EXPECT_GT(program->actorTable[3].x, 32);
  EXPECT_EQ(program->music.musicChannelCount, 2);
  // The old song's channel muted and keyed off before the new one starts.
  std::vector<std::string> opl;
  for (size_t i = 0; i + 1 < trace.size(); ++i)
    if (trace[i].rfind("out 388 ", 0) == 0 && trace[i + 1].rfind("out 389 ", 0) == 0)
      opl.push_back(trace[i].substr(8) + " " + trace[i + 1].substr(8));
  const auto keyOff = std::find(opl.begin(), opl.end(), "B0 00");
  ASSERT_NE(keyOff, opl.end());
  EXPECT_NE(std::find(keyOff, opl.end(), "08 00"), opl.end());  // initMusic after it
}

TEST_F(ProgramEventsTest, TheEndingShowsItsTextThenSaysFarewellAndExitsZero) {
  WorldFile w = fixtureWorld();
  w.logic.events = {
      {.trigger = {.kind = TriggerKind::enterCells, .col0 = 4, .row0 = 2, .col1 = 4, .row1 = 2},
       .actions = {{.kind = ActionKind::endGame, .lines = {"The end\nThanks"}}, count()}}};
  testing_support::writeFile(dir.path() / "WORLD.DAT", encodeWorldFile(w));
  std::vector<std::vector<uint8_t>> screens;
  auto keep = [&](uint32_t) {
    screens.emplace_back(machine->vga().memory(), machine->vga().memory() + graphics::frameBytes);
  };
  EXPECT_EQ(run({.framePresented = keep}, holdKey(input::scan::right)), 0);
  EXPECT_EQ(counter(), 0);  // nothing runs after the ending
  EXPECT_NE(out.str().find("Thank you for using Tarnbel"), std::string::npos);
  // Entered in frame 7; from frame 8 the closing text, for 300 ticks: 75 frames.
  ASSERT_EQ(framesPresented, 8u + 75u - 1u);
  const std::vector<uint8_t> ending = screens.back();
  EXPECT_NE(screens[6], ending);
  for (size_t f = 7; f < screens.size(); ++f) EXPECT_EQ(screens[f], ending) << "frame " << f + 1;
  // Black but for the white text, in two lines about the middle row.
  const auto white = std::count(ending.begin(), ending.end(), uint8_t{15});
  EXPECT_GT(white, 50);
  EXPECT_EQ(std::count(ending.begin(), ending.end(), uint8_t{0}) + white,
            static_cast<long>(ending.size()));
  auto rowsHaveText = [&](int from, int to) {
    return std::find(ending.begin() + from * 320, ending.begin() + to * 320, 15) !=
           ending.begin() + to * 320;
  };
  EXPECT_TRUE(rowsHaveText(90, 100));
  EXPECT_TRUE(rowsHaveText(100, 110));
  EXPECT_FALSE(rowsHaveText(0, 85));

  // Escape cuts the closing text short, and the end is the same.
  hosts::Recording escape = holdKey(input::scan::right);
  escape.events.push_back({60, InputEvent::Kind::key, input::scan::escape});
  screens.clear();
  EXPECT_EQ(run({.framePresented = keep}, escape), 0);
  EXPECT_EQ(framesPresented, 15u);
  EXPECT_EQ(screens.back(), ending);
  EXPECT_NE(out.str().find("Thank you for using Tarnbel"), std::string::npos);
}

TEST_F(ProgramEventsTest, AnEmptyLineOfTheClosingTextIsALineToo) {
  // The closing text's last frame, and the first and last pixel rows of its white.
  struct Ending {
    std::vector<uint8_t> screen;
    int firstRow = -1, lastRow = -1;
  };
  auto endingOf = [&](const std::string& closing) {
    WorldFile w = fixtureWorld();
    w.logic.events = {{.trigger = {.kind = TriggerKind::start},
                       .actions = {{.kind = ActionKind::endGame, .lines = {closing}}}}};
    Ending e;
    play(w, 5, {}, [&](uint32_t) {
      const uint8_t* m = machine->vga().memory();
      e.screen.assign(m, m + graphics::frameBytes);
    });
    for (int row = 0; row < graphics::frameHeight; ++row)
      if (std::find(e.screen.begin() + row * 320, e.screen.begin() + (row + 1) * 320, 15) !=
          e.screen.begin() + (row + 1) * 320) {
        if (e.firstRow < 0) e.firstRow = row;
        e.lastRow = row;
      }
    return e;
  };
  const Ending alone = endingOf("Bye");
  ASSERT_GE(alone.firstRow, 0);
  // A block of lines centred: one empty line before and after, half a line lower or higher.
  struct Case {
    const char* closing;
    int shift;  // pixel rows, against "Bye" alone
  };
  const Case cases[] = {
      {"\nBye", endingLineRows / 2}, {"Bye\n", -endingLineRows / 2}, {"\n\nBye", endingLineRows}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.closing)));
    const Ending e = endingOf(c.closing);
    EXPECT_EQ(e.firstRow, alone.firstRow + c.shift);
    EXPECT_EQ(e.lastRow, alone.lastRow + c.shift);
  }
}

TEST_F(ProgramEventsTest, AVersion2WorldWithoutEventsPlaysAsItsVersion1File) {
  WorldFile w = builtinWorld();
  hosts::Recording r = holdKey(input::scan::right);
  r.events.push_back({60, InputEvent::Kind::key, input::scan::ctrl});
  testing_support::writeFile(dir.path() / "WORLD.DAT", encodeWorldFile(w));
  ASSERT_EQ(run({.lastFrame = 200}, r), 0);
  const std::vector<std::string> v1 = trace;
  w.version = worldLogicVersion;
  w.logic.flags = {{"unused", 1}};
  testing_support::writeFile(dir.path() / "WORLD.DAT", encodeWorldFile(w));
  ASSERT_EQ(run({.lastFrame = 200}, r), 0);
  ASSERT_TRUE(program->events);
  // Every device write the same but the file's reads, which differ by its size.
  auto noDos = [](std::vector<std::string> t) {
    std::erase_if(t, [](const std::string& s) {
      return s.find("WORLD.DAT") != std::string::npos || s.rfind("dos", 0) == 0;
    });
    return t;
  };
  EXPECT_EQ(noDos(trace), noDos(v1));
}

}  // namespace
}  // namespace driver
