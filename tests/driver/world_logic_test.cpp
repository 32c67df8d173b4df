// The world file's version 2 logic: every field where the layout puts it, the writer giving
// back the same bytes, each fault at its offset, and the conditions' evaluation.
#include "driver/world_logic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "driver/world_file.h"

namespace driver {
namespace {

using Bytes = std::vector<uint8_t>;

// Builds a file by hand, remembering where named fields start.
struct Builder {
  Bytes bytes;
  // Offsets by field name. The fault cases look up where to change a byte and which offset to
  // expect, so no position has to be counted by hand.
  std::map<std::string, size_t> at;
  // The mark names the byte written next, so it must come before the field it stands for. Using a
  // name twice would move it to the later place.
  Builder& mark(const std::string& name) {
    at[name] = bytes.size();
    return *this;
  }
  Builder& u8(uint8_t v) {
    bytes.push_back(v);
    return *this;
  }
  Builder& u16(uint16_t v) { return u8(static_cast<uint8_t>(v)).u8(static_cast<uint8_t>(v >> 8)); }
  Builder& str(const std::string& s) {
    u8(static_cast<uint8_t>(s.size()));
    bytes.insert(bytes.end(), s.begin(), s.end());
    return *this;
  }
  Builder& row(uint8_t type) {
    return u8(type).u16(1).u16(13).u16(0).u16(32).u16(16).u8(2).str("").str("").str("");
  }
};

// Hero, a character, a wall follower, the boomerang; no song of its own; two flags, one
// counter, one extra song, and one event of each trigger with every kind of action.
Builder fullFile() {
  Builder f;
  f.bytes = {'T', 'B', 'W', 'O', 'R', 'L', 'D', 0x1A};
  // Version 2, four actors and a channel count of 0. The logic sections start directly after the
  // channels.
  f.u16(2).u8(4).row(1).row(0).row(2).row(0).u8(0);
  // A flag is its name followed by its start value; the second mark sits between them because a
  // bad start is reported at the value, not at the name.
  f.mark("flags").u8(2).str("door").mark("door start").u8(1).str("key").u8(0);
  f.mark("counters").u8(1).str("coins").u8(7);
  // One extra song, of one channel, of two bytes. Within a song the channels are laid out as in
  // the world's own: a 16-bit length, then the stream.
  f.mark("songs").u8(1).u8(1).u16(2).u8(0x5C).u8(0x00);
  // The event count takes 16 bits, unlike the counts of flags, counters and songs, which take one
  // byte each.
  f.mark("events").u16(5);
  // 1: start, no condition: the song, a move, a cell.
  f.mark("event 1").u8(0).u8(0).u8(3);
  f.mark("song").u8(9).u8(1);
  f.u8(10).u16(259).u16(219);
  f.mark("cell").u8(5).mark("cell col").u16(14).mark("cell row").u16(12).u8(10);
  // 2: touch actor 2 when not (door = 1 and coins >= 3): a conversation and the flags.
  f.mark("event 2").u8(1).mark("touch actor").u8(2);
  // The first byte is the condition's length, 8. The nodes follow in prefix order, each operator
  // before its operands: 6 is not, 5 is and, then two tests of three bytes: operator, variable,
  // value. The top bit of the variable byte selects a counter, so 0x80 is counter 0 while 0 is
  // flag 0.
  f.mark("condition").u8(8).u8(6).u8(5).u8(1).u8(0).u8(1).mark("test").u8(4).u8(0x80).u8(3);
  // Four actions. A say gives the actor, an amount and the number of lines, then the lines
  // themselves, the second of which is added by the next statement.
  f.u8(4).mark("say").u8(0).mark("say actor").u8(2).u8(25).mark("line count").u8(2).str("Hello");
  f.str("Bye");
  f.mark("set flag").u8(1).u8(1).u8(2).u8(0);
  f.u8(3).mark("counter").u8(0).u8(200);
  // 3: the boomerang hits actor 3, when key < 1: takes coins, hides, shows, a script.
  f.mark("event 3").u8(2).u8(3).u8(3).u8(3).u8(1).u8(0);
  f.u8(4).u8(4).u8(0).u8(1);
  // A script is a single text without a count before it, unlike the lines of a say, though the
  // reader puts both in the action's lines.
  f.mark("hide").u8(6).mark("hide actor").u8(3).u8(7).u8(3).u8(8).u8(2).str("r5l");
  // 4: the hero's cell enters the rectangle (13, 11) to (25, 21): the ending.
  f.mark("event 4").u8(3).mark("rect").u16(13).u16(11).u16(25).u16(21).u8(0).u8(1);
  f.u8(11).str("The end");
  // 5: the hero enters room (13, 0), key != 0: nothing.
  f.mark("event 5").u8(4).mark("room").u16(13).u16(0).u8(3).u8(2).u8(1).u8(0).u8(0);
  // The offset just past the last event, where a surplus byte would stand.
  f.mark("end");
  return f;
}

// Each section of the hand-built file is compared with the values it should give, then the world
// is written and must match byte for byte.
TEST(WorldLogic, ReadsEveryFieldAndWritesTheSameBytes) {
  const Builder f = fullFile();
  const WorldFile w = parseWorldFile(f.bytes);
  EXPECT_EQ(w.version, worldLogicVersion);
  const WorldLogic& l = w.logic;
  EXPECT_EQ(l.flags, (std::vector<WorldVariable>{{"door", 1}, {"key", 0}}));
  EXPECT_EQ(l.counters, (std::vector<WorldVariable>{{"coins", 7}}));
  EXPECT_EQ(l.songs, (std::vector<WorldSong>{{{0x5C, 0x00}}}));
  ASSERT_EQ(l.events.size(), 5u);

  const WorldEvent& start = l.events[0];
  EXPECT_EQ(start.trigger, Trigger{.kind = TriggerKind::start});
  EXPECT_TRUE(start.condition.empty());
  EXPECT_EQ(start.actions, (std::vector<Action>{
                               {.kind = ActionKind::playSong, .amount = 1},
                               {.kind = ActionKind::moveHero, .col = 259, .row = 219},
                               {.kind = ActionKind::setCell, .amount = 10, .col = 14, .row = 12},
                           }));

  const WorldEvent& touch = l.events[1];
  EXPECT_EQ(touch.trigger, (Trigger{.kind = TriggerKind::touch, .actor = 2}));
  // The tree is kept flat, in the file's order: the not applies to the and, whose operands are the
  // two tests after it. Fields left out have their defaults, so the counter test is on variable 0.
  EXPECT_EQ(touch.condition, (Condition{
                                 {.op = ConditionOp::negate},
                                 {.op = ConditionOp::both},
                                 {.op = ConditionOp::equal, .variable = 0, .value = 1},
                                 {.op = ConditionOp::atLeast, .counter = true, .value = 3},
                             }));
  EXPECT_EQ(touch.actions,
            (std::vector<Action>{
                {.kind = ActionKind::say, .actor = 2, .amount = 25, .lines = {"Hello", "Bye"}},
                {.kind = ActionKind::setFlag, .variable = 1},
                {.kind = ActionKind::clearFlag, .variable = 0},
                {.kind = ActionKind::addCounter, .variable = 0, .amount = 200},
            }));

  const WorldEvent& hit = l.events[2];
  EXPECT_EQ(hit.trigger, (Trigger{.kind = TriggerKind::hit, .actor = 3}));
  EXPECT_EQ(hit.condition,
            (Condition{{.op = ConditionOp::less, .counter = false, .variable = 1, .value = 0}}));
  EXPECT_EQ(hit.actions, (std::vector<Action>{
                             {.kind = ActionKind::takeCounter, .variable = 0, .amount = 1},
                             {.kind = ActionKind::hideActor, .actor = 3},
                             {.kind = ActionKind::showActor, .actor = 3},
                             {.kind = ActionKind::setScript, .actor = 2, .lines = {"r5l"}},
                         }));

  EXPECT_EQ(
      l.events[3].trigger,
      (Trigger{.kind = TriggerKind::enterCells, .col0 = 13, .row0 = 11, .col1 = 25, .row1 = 21}));
  EXPECT_EQ(l.events[3].actions,
            (std::vector<Action>{{.kind = ActionKind::endGame, .lines = {"The end"}}}));
  // A room is given by its top-left cell alone, so only the first corner of the trigger is filled
  // in.
  EXPECT_EQ(l.events[4].trigger, (Trigger{.kind = TriggerKind::enterRoom, .col0 = 13, .row0 = 0}));
  EXPECT_EQ(l.events[4].condition,
            (Condition{{.op = ConditionOp::notEqual, .variable = 1, .value = 0}}));
  EXPECT_TRUE(l.events[4].actions.empty());

  EXPECT_EQ(encodeWorldFile(w), f.bytes);
}

TEST(WorldLogic, TheLimitsOfEachCountAreAccepted) {
  // 128 flags, 128 counters, 15 songs of 9 channels, 1024 events: read and written back.
  WorldFile w;
  w.version = worldLogicVersion;
  // Touching actor 2 is allowed only if it is neither the hero nor the last row, the boomerang, so
  // three actors are the fewest that will do.
  w.actors = {{.type = actors::ActorType::playerActor}, {}, {}};
  // All flags share one name, and so do the counters: names need not be unique, as actions and
  // conditions refer to variables by number.
  for (size_t i = 0; i < maxWorldFlags; ++i) w.logic.flags.push_back({"f", 1});
  for (size_t i = 0; i < maxWorldCounters; ++i) w.logic.counters.push_back({"c", 255});
  w.logic.songs.assign(maxWorldExtraSongs, WorldSong(9, {0}));
  WorldEvent e{.trigger = {.kind = TriggerKind::touch, .actor = 2}};
  // A chain of 15 nots, then an and, at the deepest nesting allowed, on the last of each.
  for (size_t d = 0; d + 1 < maxConditionDepth; ++d)
    e.condition.push_back({.op = ConditionOp::negate});
  // The and is the 16th nested operator. The tests below it do not count towards the depth, and
  // their variable 127 is the last of 128.
  e.condition.push_back({.op = ConditionOp::both});
  e.condition.push_back({.op = ConditionOp::equal, .variable = 127, .value = 1});
  e.condition.push_back({.op = ConditionOp::less, .counter = true, .variable = 127, .value = 255});
  e.actions.assign(255, {.kind = ActionKind::playSong, .amount = 15});
  // Each event takes 536 bytes: 2 of trigger, 1 + 22 of condition, 1 of action count and 255
  // actions of 2 bytes. The 1024 copies come to 548864 bytes, nearly the whole file.
  w.logic.events.assign(maxWorldEvents, e);
  const Bytes bytes = encodeWorldFile(w);
  EXPECT_EQ(parseWorldFile(bytes), w);
  EXPECT_LE(bytes.size(), maxWorldLogicFileBytes);

  // One level deeper is refused.
  w.logic.events[0].condition.insert(w.logic.events[0].condition.begin(),
                                     {.op = ConditionOp::negate});
  // The added not stands in front of the whole tree and pushes the and down to level 17.
  EXPECT_THROW(encodeWorldFile(w), std::invalid_argument);
}

TEST(WorldLogic, RefusesEachFaultAtItsOffset) {
  const Builder f = fullFile();
  // Changes one byte in a copy, at a distance from a named field. An unknown name throws, so a
  // misspelt mark cannot quietly change some other byte.
  auto patched = [&](const std::string& field, size_t plus, uint8_t v) {
    Bytes b = f.bytes;
    b[f.at.at(field) + plus] = v;
    return b;
  };
  // Keeps what lies before the mark, so the file ends exactly where that field should begin; the
  // counts before it still promise more.
  auto cut = [&](const std::string& field) {
    return Bytes(f.bytes.begin(), f.bytes.begin() + static_cast<long>(f.at.at(field)));
  };
  Bytes trailing = f.bytes;
  trailing.push_back(0);
  // With the and turned into a second not, the door test completes the tree. The coins test, three
  // bytes from offset 6 of the condition, is then left over.
  Bytes shortCondition = f.bytes;  // the not's and now has one operand: a byte left over
  shortCondition[f.at.at("condition") + 2] = 6;
  struct Case {
    const char* name;
    Bytes bytes;
    size_t offset;
    const char* says;
  };
  const auto& at = f.at;
  // A changed high byte adds 256 for each unit: 5 events become 5 + 4 * 256 = 1029 and column 14
  // becomes 270, while row 12 with 0x80 turns into the negative -32756. Both are reported at the
  // number's first byte. An upside-down rectangle is reported at its start, because the fault lies
  // in the corners' relation. The hero may speak but cannot be touched or hidden; the boomerang,
  // actor 4 here, can do none of these.
  const Case cases[] = {
      {"129 flags", patched("flags", 0, 129), at.at("flags"),
       "the flag count 129 is outside 0 to 128"},
      {"a flag starting at 2", patched("door start", 0, 2), at.at("door start"),
       "flag 0: its start 2"},
      {"129 counters", patched("counters", 0, 129), at.at("counters"), "counter count 129"},
      {"16 extra songs", patched("songs", 0, 16), at.at("songs"), "extra song count 16"},
      {"a song of 10 channels", patched("songs", 1, 10), at.at("songs") + 1,
       "song 1: the channel count 10"},
      {"1029 events", patched("events", 1, 4), at.at("events"), "event count 1029"},
      {"the file ends in the events", cut("event 3"), at.at("event 3"), "event 3's trigger"},
      {"an unknown trigger", patched("event 1", 0, 5), at.at("event 1"), "event 1: trigger 5"},
      {"touching the hero", patched("touch actor", 0, 1), at.at("touch actor"),
       "event 2: actor 1 cannot be touched or hit: that is actor 2 to 3"},
      {"touching the boomerang", patched("touch actor", 0, 4), at.at("touch actor"), "actor 4"},
      {"an unknown operator", patched("condition", 1, 7), at.at("condition") + 1,
       "event 2's condition: operator 7"},
      {"a test of flag 2 of 2", patched("condition", 4, 2), at.at("condition") + 4,
       "flag 2 is not in the world (it has 2)"},
      {"a test of counter 1 of 1", patched("test", 1, 0x81), at.at("test") + 1,
       "counter 1 is not in the world (it has 1)"},
      {"a flag tested against 2", patched("condition", 5, 2), at.at("condition") + 5,
       "a flag is 0 or 1, not 2"},
      {"a condition that ends too soon", patched("condition", 0, 7), at.at("condition") + 6,
       "it ends inside the node"},
      {"bytes after the condition", shortCondition, at.at("condition") + 6,
       "3 bytes follow the condition's end"},
      {"an unknown action", patched("say", 0, 12), at.at("say"), "event 2, action 1: kind 12"},
      {"a line on the boomerang", patched("say actor", 0, 4), at.at("say actor"),
       "actor 4 is outside 1 to 3"},
      {"a conversation of no lines", patched("line count", 0, 0), at.at("line count"),
       "a conversation has 1 line at least"},
      {"flag 2 of 2 set", patched("set flag", 1, 2), at.at("set flag") + 1, "flag 2 is not in"},
      {"counter 1 of 1 added to", patched("counter", 0, 1), at.at("counter"), "counter 1 is not"},
      {"a cell right of the map", patched("cell col", 1, 1), at.at("cell col"),
       "column 270 is outside the map"},
      {"a cell below the map", patched("cell row", 1, 0x80), at.at("cell row"),
       "row -32756 is outside the map"},
      {"hiding the hero", patched("hide actor", 0, 1), at.at("hide actor"),
       "actor 1 is outside 2 to 3 (neither the hero nor the boomerang)"},
      {"song 2 of 1", patched("song", 1, 2), at.at("song") + 1, "song 2 is outside 0 to 1"},
      {"a rectangle upside down", patched("rect", 6, 10), at.at("rect"),
       "the rectangle's last cell (25, 10) lies before its first (13, 11)"},
      {"a room off the grid", patched("room", 0, 14), at.at("room"),
       "(14, 0) is no room's top-left cell"},
      {"a byte after the last event", trailing, at.at("end"),
       "1 bytes follow the last event; a version 2 file ends there"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      parseWorldFile(c.bytes);
      ADD_FAILURE() << "read";
    } catch (const WorldFileError& e) {
      EXPECT_EQ(e.offset, c.offset) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

TEST(WorldLogic, ConditionsHoldByTheirOperators) {
  // Flag 1 and counter 1 have different values, 1 and 5, so looking in the wrong list changes the
  // outcome of a test.
  const WorldState state{.flags = {0, 1}, .counters = {0, 5, 255}};
  using enum ConditionOp;
  struct Case {
    const char* name;
    Condition condition;
    bool holds;
  };
  const ConditionNode flag1On{.op = equal, .variable = 1, .value = 1};
  const ConditionNode flag0On{.op = equal, .variable = 0, .value = 1};
  // An empty condition holds. The comparisons are tried on both sides of equality, and 255 checks
  // that a counter's top value is not taken for a negative one. In the nested case the inner and
  // is false, the not makes it true, and the last node decides the outer and.
  const Case cases[] = {
      {"none", {}, true},
      {"flag on", {flag1On}, true},
      {"flag off tested on", {flag0On}, false},
      {"not equal", {{.op = notEqual, .variable = 0, .value = 1}}, true},
      {"5 < 5", {{.op = less, .counter = true, .variable = 1, .value = 5}}, false},
      {"5 < 6", {{.op = less, .counter = true, .variable = 1, .value = 6}}, true},
      {"5 >= 5", {{.op = atLeast, .counter = true, .variable = 1, .value = 5}}, true},
      {"5 >= 6", {{.op = atLeast, .counter = true, .variable = 1, .value = 6}}, false},
      {"255 = 255", {{.op = equal, .counter = true, .variable = 2, .value = 255}}, true},
      {"the counter, not the flag of that number",
       {{.op = equal, .counter = true, .variable = 1, .value = 1}},
       false},
      {"on and on", {{.op = both}, flag1On, flag1On}, true},
      {"on and off", {{.op = both}, flag1On, flag0On}, false},
      {"off and on", {{.op = both}, flag0On, flag1On}, false},
      {"not off", {{.op = negate}, flag0On}, true},
      // not (off and on) and on: the second operand of the outer and follows a whole subtree.
      {"nested", {{.op = both}, {.op = negate}, {.op = both}, flag0On, flag1On, flag1On}, true},
      {"nested, last false",
       {{.op = both}, {.op = negate}, {.op = both}, flag0On, flag1On, flag0On},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(conditionHolds(c.condition, state), c.holds);
  }
}

// The function returns the position, in prefix order, of the first operator nested deeper than 16,
// or nothing. A position is the node's index in the condition, not a byte offset.
TEST(WorldLogic, NestingCountsTheLeftSideOfAnAndAsDeepAsItsRight) {
  const ConditionNode both{.op = ConditionOp::both};
  const ConditionNode negate{.op = ConditionOp::negate};
  const ConditionNode test{.op = ConditionOp::equal, .variable = 0, .value = 1};
  auto nots = [&](size_t n) {
    Condition c(n, negate);
    c.push_back(test);
    return c;
  };
  // ((a and b) and b) and ...: every 'and' the left side of the next.
  auto leftAnds = [&](size_t n) {
    Condition c(n, both);
    c.insert(c.end(), n + 1, test);
    return c;
  };
  // a and (b and (...)): every 'and' the right side of the one before.
  auto rightAnds = [&](size_t n) {
    Condition c;
    for (size_t i = 0; i < n; ++i) c.insert(c.end(), {both, test});
    c.push_back(test);
    return c;
  };
  // The outer and takes index 0 and shifts the chain by one. The chain's 16th and, at 30 on its
  // own, lands at 31 and on level 17. A count that went down only on the right side would miss it.
  Condition chainOnTheLeft = {both};  // (a and b and ... ) and c, its chain 16 long
  const Condition chain = rightAnds(16);
  chainOnTheLeft.insert(chainOnTheLeft.end(), chain.begin(), chain.end());
  chainOnTheLeft.push_back(test);
  // The leading test is a whole condition by itself. The nots after it start again at level 1, so
  // all 16 fit.
  Condition afterTheEnd = nots(16);  // a second node, read as if the first were not there
  afterTheEnd.insert(afterTheEnd.begin(), test);
  struct Case {
    const char* name;
    Condition condition;
    std::optional<size_t> tooDeep;
  };
  const Case cases[] = {
      {"none", {}, std::nullopt},
      {"a test", {test}, std::nullopt},
      {"16 nots", nots(16), std::nullopt},
      {"17 nots", nots(17), 16},
      {"16 ands on the left", leftAnds(16), std::nullopt},
      {"17 ands on the left", leftAnds(17), 16},
      {"16 ands on the right", rightAnds(16), std::nullopt},
      {"17 ands on the right", rightAnds(17), 32},
      {"a chain of 16 on the left of an and", chainOnTheLeft, 31},
      {"nodes after a whole one", afterTheEnd, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(firstNodeTooDeep(c.condition), c.tooDeep);
  }

  // The reader refuses the left chain one deeper than the file holds at its innermost and.
  WorldFile w;
  w.version = worldLogicVersion;
  w.actors = {{.type = actors::ActorType::playerActor}, {}, {}};
  w.logic.flags = {{"f", 0}};
  w.logic.events = {
      {.trigger = {.kind = TriggerKind::touch, .actor = 2}, .condition = leftAnds(16)}};
  // The writer refuses 17 levels, so the file is written with the 16 allowed and deepened by
  // editing its bytes.
  Bytes bytes = encodeWorldFile(w);
  // An and is the single byte 5, and 16 of them in a row mark the start of the condition.
  const Bytes sixteen(16, 5);
  const auto at = std::search(bytes.begin(), bytes.end(), sixteen.begin(), sixteen.end());
  ASSERT_NE(at, bytes.end());
  const size_t conditionAt = static_cast<size_t>(at - bytes.begin());
  // The byte before the nodes is the condition's length: 16 ands and 17 tests of three bytes make
  // 67. This also confirms that the search found the condition and not some other run of fives.
  ASSERT_EQ(bytes[conditionAt - 1], 16 + 17 * 3);
  bytes[conditionAt - 1] += 4;  // one and more, and its second operand
  // The new operand goes in at the end first, while the old offsets still hold; adding the and in
  // front beforehand would shift the end by one. The length has grown by the same 4 bytes.
  // Inserting may move the vector's storage, which is why positions are kept as numbers and not as
  // iterators.
  bytes.insert(bytes.begin() + static_cast<long>(conditionAt + 16 + 17 * 3), {1, 0, 1});
  bytes.insert(bytes.begin() + static_cast<long>(conditionAt), 5);
  try {
    parseWorldFile(bytes);
    ADD_FAILURE() << "read";
  } catch (const WorldFileError& e) {
    // The 17 ands now lie at conditionAt to conditionAt + 16, and the fault is reported at the
    // innermost.
    EXPECT_EQ(e.offset, conditionAt + 16) << e.what();
    EXPECT_NE(std::string(e.what()).find("event 1's condition: more than 16 nested and/not"),
              std::string::npos)
        << e.what();
  }
}

TEST(WorldLogic, TheWriterRefusesWhatTheReaderWould) {
  // A world that was read without a fault, so whatever is refused below comes from the one change
  // made to it.
  WorldFile base = parseWorldFile(fullFile().bytes);
  struct Case {
    const char* name;
    void (*change)(WorldFile&);
    const char* says;
  };
  // Flag number 200 would need the top bit of the variable byte, which marks a counter in the
  // file: it would read as counter 72. Taking the last node away leaves the and with one operand.
  const Case cases[] = {
      {"logic in version 1", [](WorldFile& w) { w.version = 1; }, "a version 1 world has no"},
      {"version 3", [](WorldFile& w) { w.version = 3; }, "version 1 or 2, not 3"},
      {"a flag that is not there", [](WorldFile& w) { w.logic.events[1].actions[1].variable = 9; },
       "flag 9 is not in"},
      {"a condition's unknown flag",
       [](WorldFile& w) { w.logic.events[1].condition[2].variable = 200; }, "cannot be written"},
      {"a say without lines", [](WorldFile& w) { w.logic.events[1].actions[0].lines.clear(); },
       "1 to 255 lines"},
      {"129 flags", [](WorldFile& w) { w.logic.flags.resize(129); }, "0 to 128 flags"},
      {"a condition with an operand missing",
       [](WorldFile& w) { w.logic.events[1].condition.pop_back(); }, "cannot be written"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case changes its own copy, so no change carries over to the next.
    WorldFile w = base;
    c.change(w);
    try {
      encodeWorldFile(w);
      ADD_FAILURE() << "written";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace driver
