// Whether a world can be finished: a small quest (a keeper who gives the key, a door that it
// opens, a chest behind it, an exit), passing with its walkthrough, and broken one way at a
// time, each told by its own single fault; a lock-out told as a warning.
#include "authoring/finish_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "authoring/event_notation.h"
#include "driver/world_file.h"
#include "support/case_name.h"
#include "support/quest_world.h"

namespace authoring {
namespace {

using driver::TriggerKind;

using testing_support::Quest;

// Puts a line break after each step, so {"a", "b"} gives "a\nb\n" and an empty list gives an empty
// string. A whole walkthrough can then be compared, or printed on failure, as one text.
std::string joined(const std::vector<std::string>& steps) {
  std::string s;
  for (const std::string& step : steps) s += step + "\n";
  return s;
}

TEST(FinishCheck, TheQuestIsFinishedByTheWalkthroughItsSearchFinds) {
  const FinishResult r = Quest().check();
  EXPECT_TRUE(r.hasEnding);
  // Stops here when no ending was found, since the walkthrough compared below would mean nothing;
  // the fault printed tells why.
  ASSERT_TRUE(r.finishable) << r.fault;
  // The search ran to its end, so the empty lock-out below means none exists, not that the search
  // stopped before meeting one.
  EXPECT_FALSE(r.bounded);
  EXPECT_EQ(r.fault, "");
  EXPECT_TRUE(r.lockOut.empty()) << joined(r.lockOut);
  // The whole text is compared because the order matters: the key from event 1 lets event 2 turn
  // the wall at (11, 5) into floor, and the chest lies in the room beyond. Events are numbered
  // from 1 here, so events[3] reads as event 4.
  EXPECT_EQ(joined(r.walkthrough),
            "touch actor 2 \"keeper\" (it starts in room (0, 0) at cell (0, 0)): event 1 (actor 2 "
            "\"keeper\" says \"Take the key\", key on)\n"
            "walk onto cell (10, 5) in room (0, 0) at cell (0, 0): event 2 (cell (11, 5) becomes "
            "floor (tile 1))\n"
            "touch actor 3 \"chest\" (it starts in room (1, 0) at cell (13, 0)): event 3 (gem on, "
            "coins + 1, actor 3 \"chest\" leaves)\n"
            "walk onto cell (24, 5) in room (1, 0) at cell (13, 0): event 4 (the game ends (\"You "
            "found the gem\"))\n");
  CheckReport report;
  reportFinish(r, report);
  EXPECT_TRUE(report.ok());
  EXPECT_TRUE(report.warnings().empty());
}

// Worlds that can be finished in other ways than the quest's.
TEST(FinishCheck, WorldsFinishedOtherWaysPass) {
  // Each change is made to a fresh quest. Only the last step is compared, because the steps before
  // it differ with the change.
  struct Case {
    const char* what;
    std::function<void(Quest&)> change;
    const char* lastStep;
  };
  const Case cases[] = {
      {"stairs into a sealed room",
       [](Quest& q) {
         // Equal first and last columns and rows make the trigger a single cell. Column 30 lies in
         // room (2, 0), which begins at column 26.
         q.events[3].trigger = {
             .kind = TriggerKind::enterCells, .col0 = 30, .row0 = 5, .col1 = 30, .row1 = 5};
         // Added at the end, so the ending keeps its number 4. The move lands on column 28, in the
         // same room as the ending's cell, and "if gem" still makes the hero visit the chest
         // first.
         q.events.push_back(
             {{.kind = TriggerKind::enterCells, .col0 = 24, .row0 = 9, .col1 = 24, .row1 = 9},
              "if gem\nmove 28 2"});
       },
       "walk onto cell (30, 5) in room (2, 0) at cell (26, 0): event 4 (the game ends (\"You found "
       "the gem\"))"},
      {"the boomerang's hit over a gap the hero cannot cross",
       [](Quest& q) {
         q.on("chest").trigger.kind = TriggerKind::hit;
         // The wall must be laid before the floor below: cell (20, 1) lies inside the walled block
         // and would be covered again if the order were turned round.
         q.wall(14, 1, 24, 2);
         q.figures[1].row = 1;  // on a ledge of its own, still in the room
         q.floor(20, 1, 20, 1);
       },
       "walk onto cell (24, 5) in room (1, 0) at cell (13, 0): event 4 (the game ends (\"You found "
       "the gem\"))"},
      {"coins counted to the amount the exit asks",
       [](Quest& q) {
         q.figures.push_back({"coin", 5, 8});
         // Hiding itself makes the coin count once. The chest adds 1 and this coin adds 1, so the
         // 2 that the exit asks needs both.
         q.events.push_back({{.kind = TriggerKind::touch}, "add coins 1\nhide self", "coin"});
         q.events[3].text = "if gem and coins >= 2\nend You found the gem";
       },
       "walk onto cell (24, 5) in room (1, 0) at cell (13, 0): event 4 (the game ends (\"You found "
       "the gem\"))"},
      {"the ending at the start",
       [](Quest& q) {
         // This event runs before the hero takes a step, so the walkthrough ends with "at the
         // start" and none of the quest's own events is needed.
         q.events.push_back({{.kind = TriggerKind::start}, "end Already"});
       },
       "at the start: event 5 (the game ends (\"Already\"))"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Quest q;
    c.change(q);
    const FinishResult r = q.check();
    ASSERT_TRUE(r.finishable) << r.fault;
    EXPECT_EQ(r.fault, "");
    // Calling back() on an empty walkthrough would be undefined, so the case stops here if there
    // are no steps.
    ASSERT_FALSE(r.walkthrough.empty());
    EXPECT_EQ(r.walkthrough.back(), c.lastStep) << joined(r.walkthrough);
  }
}

TEST(FinishCheck, AWorldWithoutAnEndingIsNeitherFinishableNorAFault) {
  Quest q;
  // The ending is the last of the quest's events, so this removes it and leaves the key, the door
  // and the chest as they were.
  q.events.pop_back();
  const FinishResult r = q.check();
  EXPECT_FALSE(r.hasEnding);
  EXPECT_FALSE(r.finishable);
  EXPECT_EQ(r.fault, "");
  // With no ending to reach, finishable is false and yet nothing is reported; hasEnding is what
  // tells this result from a broken quest.
  CheckReport report;
  reportFinish(r, report);
  EXPECT_TRUE(report.ok());
  EXPECT_TRUE(report.warnings().empty());
}

// Each quest broken in one way, and the chain the check tells, whole.
TEST(FinishCheck, EachBrokenQuestIsToldByItsOwnChain) {
  // The fault is compared whole, so a change to the wording or to the order of the chain's links
  // must be made here too.
  struct Case {
    const char* what;
    std::function<void(Quest&)> change;
    const char* fault;
  };
  const Case cases[] = {
      {"the key behind its own door, its keeper wandering",
       [](Quest& q) {
         // Column 18 is in the room that begins at column 13, past the wall at column 11. Event 1
         // then needs the wall open and event 2 needs the key from event 1, so the chain closes on
         // the cell it began with.
         q.figures[0] = {"keeper", 18, 7};
       },
       "the ending's event 4 (entering cell (24, 5)), which never runs: the way to it leads "
       "through cell (11, 5) in room (0, 0) at cell (0, 0), a wall opened only by event 2 "
       "(entering cell (10, 5)), which never runs: it needs the flag key on, set only by event 1 "
       "(touching actor 2 \"keeper\"), which never runs: the way to it leads through the same "
       "cell (11, 5) in room (0, 0) at cell (0, 0): what opens that wall lies behind it"},
      {"the key behind its own door, its keeper standing there",
       [](Quest& q) {
         // The fourth value gives the keeper a script; the chain expected is the same as for the
         // keeper without one.
         q.figures[0] = {"keeper", 18, 7, "\"Hello\""};
       },
       "the ending's event 4 (entering cell (24, 5)), which never runs: the way to it leads "
       "through cell (11, 5) in room (0, 0) at cell (0, 0), a wall opened only by event 2 "
       "(entering cell (10, 5)), which never runs: it needs the flag key on, set only by event 1 "
       "(touching actor 2 \"keeper\"), which never runs: the way to it leads through the same "
       "cell (11, 5) in room (0, 0) at cell (0, 0): what opens that wall lies behind it"},
      {"a flag never set", [](Quest& q) { q.on("keeper").text = "say Hello"; },
       "the ending's event 4 (entering cell (24, 5)), which never runs: the way to it leads "
       "through cell (11, 5) in room (0, 0) at cell (0, 0), a wall opened only by event 2 "
       "(entering cell (10, 5)), which never runs: it needs the flag key on, but no event sets "
       "it, and it starts off"},
      {"the ending walled off",
       [](Quest& q) {
         // The one cell the quest's events turn to floor is (11, 5), and that opens no way to (22,
         // 8), so the chain ends at once without naming another event.
         q.events[3].trigger = {
             .kind = TriggerKind::enterCells, .col0 = 22, .row0 = 8, .col1 = 22, .row1 = 8};
       },
       "the ending's event 4 (entering cell (22, 8)), which never runs: no way leads there: its "
       "cells are walled off from every place the hero can get, even with every wall the events "
       "take down taken down"},
      {"an actor hidden before anyone can touch it",
       [](Quest& q) {
         // Inserting at the front moves every later event up by one: the chest's becomes event 4
         // and the ending event 5 in the text expected.
         q.events.insert(q.events.begin(), {{.kind = TriggerKind::start}, "hide chest"});
       },
       "the ending's event 5 (entering cell (24, 5)), which never runs: it needs the flag gem on, "
       "set only by event 4 (touching actor 3 \"chest\"), which never runs: actor 3 \"chest\" is "
       "hidden by event 1 (the start) before the hero can get to it, and no event shows it again"},
      {"an actor shown again only by an event that never runs",
       [](Quest& q) {
         q.events.insert(q.events.begin(), {{.kind = TriggerKind::start}, "hide chest"});
         // Added last, as event 6, on the walled-off cell (22, 8). The chain has to follow the
         // hidden chest to the event that would show it, and on to why that one never runs.
         q.events.push_back(
             {{.kind = TriggerKind::enterCells, .col0 = 22, .row0 = 8, .col1 = 22, .row1 = 8},
              "show chest"});
       },
       "the ending's event 5 (entering cell (24, 5)), which never runs: it needs the flag gem on, "
       "set only by event 4 (touching actor 3 \"chest\"), which never runs: actor 3 \"chest\" is "
       "hidden by event 1 (the start) before the hero can get to it, and the one that shows it "
       "again is event 6 (entering cell (22, 8)), which never runs: no way leads there: its cells "
       "are walled off from every place the hero can get, even with every wall the events take "
       "down taken down"},
      {"a counter that never reaches the amount asked",
       [](Quest& q) { q.events[3].text = "if coins >= 2\nend You found the gem"; },
       "the ending's event 4 (entering cell (24, 5)), which never runs: it needs the counter coins "
       "at 2 to 255, but it is only ever 0 to 1 where the hero can get"},
      {"a door that shuts behind the hero",
       [](Quest& q) {
         // The ending moves to the first room, on the near side of the door, so the hero must come
         // back with the gem.
         q.events[3].trigger = {
             .kind = TriggerKind::enterCells, .col0 = 2, .row0 = 2, .col1 = 2, .row1 = 2};
         // Writes tile 10 over the cell that event 2 opened. The hero is then past column 11,
         // while event 2's cell (10, 5) is on the other side, so he cannot open it again. He can
         // stand on (2, 2) before he has the gem, but not after.
         q.on("chest").text = "set gem\nhide self\ncell 11 5 10";
       },
       "the ending's event 4 (entering cell (2, 2)), which never runs: it needs the flag gem on, "
       "which the events that set it do only where or when it cannot happen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Quest q;
    c.change(q);
    const FinishResult r = q.check();
    EXPECT_TRUE(r.hasEnding);
    EXPECT_FALSE(r.finishable) << joined(r.walkthrough);
    // A fault may be told only by a search that ran to its end.
    EXPECT_FALSE(r.bounded);
    EXPECT_EQ(r.fault, c.fault);
    CheckReport report;
    reportFinish(r, report);
    // Stops the case unless there is exactly one fault, since front() below needs one and a second
    // would mean the same break was told twice.
    ASSERT_EQ(report.faultCount(), 1);
    EXPECT_EQ(report.kinds().front().kind, FaultKind::unfinishable);
    EXPECT_EQ(report.texts().front(), std::string("no ending can be reached: ") + c.fault);
  }
}

TEST(FinishCheck, ALockOutIsAWarningWithTheStepsThatMakeIt) {
  // The trap is event 5. Once the gem is held its condition fails and it does nothing; before that
  // it hides the chest, the only source of the gem the ending needs.
  Quest q;
  // A trap before the chest: walking onto it first loses the gem for good.
  q.events.push_back(
      {{.kind = TriggerKind::enterCells, .col0 = 16, .row0 = 5, .col1 = 16, .row1 = 5},
       "if not gem\nhide chest"});
  const FinishResult r = q.check();
  ASSERT_TRUE(r.finishable) << r.fault;
  // The steps end with the one that loses the ending, so the last line is the trap and not the
  // chest.
  EXPECT_EQ(joined(r.lockOut),
            "touch actor 2 \"keeper\" (it starts in room (0, 0) at cell (0, 0)): event 1 (actor 2 "
            "\"keeper\" says \"Take the key\", key on)\n"
            "walk onto cell (10, 5) in room (0, 0) at cell (0, 0): event 2 (cell (11, 5) becomes "
            "floor (tile 1))\n"
            "walk onto cell (16, 5) in room (1, 0) at cell (13, 0): event 5 (actor 3 \"chest\" "
            "leaves)\n");
  CheckReport report;
  reportFinish(r, report);
  // A lock-out leaves the report ok, because the world can still be finished by another order of
  // steps.
  EXPECT_TRUE(report.ok());
  ASSERT_EQ(report.warnings().size(), 1u);
  EXPECT_NE(report.warnings()[0].find("the hero can lock himself out of the ending: 1. touch"),
            std::string::npos)
      << report.warnings()[0];
  EXPECT_NE(report.warnings()[0].find("; from there no ending can be reached"), std::string::npos);
}

TEST(FinishCheck, ASearchStoppedAtItsBoundSaysSoAndFindsNoFault) {
  // The bound is the text shown to the reader: a single state is written "1 state", and a time in
  // seconds with two decimals.
  struct Case {
    FinishLimits limits;
    const char* bound;
  };
  const Case cases[] = {
      {{.maxStates = 1}, "1 state"},
      // The clock is read before the first state is taken: no time at all stops it there.
      {{.maxTime = std::chrono::milliseconds(0)}, "0.00 seconds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bound);
    Quest q;
    q.figures[0] = {"keeper", 18, 7};  // unfinishable, were the search to run to its end
    const FinishResult r = q.check(c.limits);
    EXPECT_TRUE(r.bounded);
    EXPECT_EQ(r.bound, c.bound);
    // The keeper stands behind his own door here, but states not yet searched might have held an
    // ending, so no fault is told and the report carries one warning instead.
    EXPECT_EQ(r.fault, "");
    CheckReport report;
    reportFinish(r, report);
    EXPECT_TRUE(report.ok());
    ASSERT_EQ(report.warnings().size(), 1u);
    EXPECT_NE(report.warnings()[0].find(std::string("stopped at its bound of ") + c.bound),
              std::string::npos);
  }
}

}  // namespace
}  // namespace authoring

namespace authoring {
namespace {

// What the search takes for granted, broken: no verdict, and nothing read outside the world.
TEST(FinishCheck, AWorldItCannotTakeGetsNoVerdict) {
  // The change gets the world and its map apart, as checkFinish takes them, so either can be
  // broken while the other stays whole.
  struct Case {
    const char* what;
    std::function<void(driver::WorldFile&, std::vector<uint8_t>&)> change;
  };
  const Case cases[] = {
      {"a hero outside the map", [](driver::WorldFile& w, auto&) { w.actors[0].roomCol = -13; }},
      {"an actor's place past its room", [](driver::WorldFile& w, auto&) { w.actors[1].x = 400; }},
      {"a flag the world lacks",
       [](driver::WorldFile& w, auto&) { w.logic.events[0].actions.back().variable = 9; }},
      {"a touch of the hero",
       [](driver::WorldFile& w, auto&) { w.logic.events[0].trigger.actor = 1; }},
      {"a cell outside the map",
       [](driver::WorldFile& w, auto&) { w.logic.events[1].actions[0].col = 300; }},
      {"a map of another size", [](auto&, std::vector<uint8_t>& map) { map.resize(100); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Quest q;
    // The world and the map are copies, changed after the quest has built them, so the broken
    // values reach checkFinish directly and not through the quest's own check.
    driver::WorldFile w = q.world();
    std::vector<uint8_t> map = q.map;
    c.change(w, map);
    const FinishResult r = checkFinish(w, map);
    // The ending's event is still in the world, yet hasEnding is false: a refused world gives the
    // same result as one without an ending, with no fault to report.
    EXPECT_FALSE(r.hasEnding);
    EXPECT_FALSE(r.finishable);
    EXPECT_EQ(r.fault, "");
  }
}

}  // namespace
}  // namespace authoring
