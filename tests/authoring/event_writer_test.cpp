// The events' notation written: every field read back as written, names that would read as
// something else avoided, the text a builder would write, and what the notation cannot hold.
#include "authoring/event_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace driver {

// Actions and nodes by their fields, for a failure's message.
void PrintTo(const Action& a, std::ostream* os) {
  *os << "{kind " << int(a.kind) << ", actor " << int(a.actor) << ", variable " << int(a.variable)
      << ", amount " << int(a.amount) << ", cell " << a.col << " " << a.row << ", lines "
      << testing::PrintToString(a.lines) << "}";
}
void PrintTo(const ConditionNode& n, std::ostream* os) {
  *os << "{op " << int(n.op) << (n.counter ? ", counter " : ", flag ") << int(n.variable)
      << ", value " << int(n.value) << "}";
}

}  // namespace driver

namespace authoring {
namespace {

using driver::Action;
using driver::ActionKind;
using driver::Condition;
using driver::ConditionNode;
using driver::ConditionOp;

// Names as a world may give them: a flag called "not", one called "(" and a counter called
// like a flag (unusable in a condition), a flag and an actor called "self", a counter, an
// actor and a song called by a number, names that are one of the notation's marks, names
// with a space.
NotationNames names() {
  return {
      .flags =
          {{"door", 0}, {"key", 1}, {"not", 2}, {"odd name", 3}, {"self", 4}, {"(", 5}, {">=", 6}},
      .counters = {{"coins", 0}, {"door", 1}, {"7", 2}},
      .actors =
          {{"hero", 1}, {"keeper", 2}, {"cat", 3}, {"self", 4}, {"the dog", 5}, {"9", 6}, {":", 7}},
      .songs = {{"world", 0}, {"cave", 1}, {"12", 2}},
      .self = 2};
}

const ConditionNode doorOn{.op = ConditionOp::equal, .variable = 0, .value = 1};
const ConditionNode keyOff{.op = ConditionOp::equal, .variable = 1, .value = 0};
const ConditionNode coins3{.op = ConditionOp::atLeast, .counter = true, .value = 3};
const ConditionNode both{.op = ConditionOp::both};
const ConditionNode negate{.op = ConditionOp::negate};

// An event of these, with no places in a text.
NotatedEvent notated(Condition condition, std::vector<Action> actions) {
  NotatedEvent e;
  e.condition = std::move(condition);
  e.actions = std::move(actions);
  return e;
}

Action say(uint8_t actor, uint8_t frames, std::vector<std::string> lines) {
  return {.kind = ActionKind::say, .actor = actor, .amount = frames, .lines = std::move(lines)};
}

NotatedEvent roundTrip(const NotatedEvent& e, const NotationNames& n = names()) {
  const std::string text = writeEventNotation(e, n);
  SCOPED_TRACE(text);
  try {
    return readEventNotation(text, n);
  } catch (const NotationError& error) {
    ADD_FAILURE() << "line " << error.line << ", column " << error.column << ": " << error.what();
    return {};
  }
}

TEST(EventWriter, EveryActionReadsBackWithEachOfItsFields) {
  const std::vector<std::string> many(255, "x");
  const std::vector<Action> actions = {
      say(2, 0, {"Hello there"}),
      say(3, 25, {"Mew", "", "Hiss"}),
      say(2, 0, {"3 apples"}),               // a number first: the frames must be written
      say(2, 0, {"@cat is here"}),           // an '@' first, on its own actor
      say(1, 0, {"@x", "7"}),                // on another, after its name
      say(6, 0, {"", ""}),                   // an actor named by a number; two empty lines
      say(2, 255, many),                     // the most lines and frames
      say(2, 0, {"a", "\rb", "<&> \"q\""}),  // a return that only a later line can begin with
      say(2, 0, {std::string(255, 'w')}),
      {.kind = ActionKind::setFlag, .variable = 1},
      {.kind = ActionKind::clearFlag, .variable = 0},
      {.kind = ActionKind::setFlag, .variable = 2},  // "not" is a flag's name in an action
      {.kind = ActionKind::clearFlag, .variable = 4},
      {.kind = ActionKind::setFlag, .variable = 5},  // "(" is a name where a name is read
      {.kind = ActionKind::showActor, .actor = 7},
      say(7, 3, {"colon"}),
      {.kind = ActionKind::addCounter, .variable = 0, .amount = 255},
      {.kind = ActionKind::takeCounter, .variable = 2, .amount = 0},
      {.kind = ActionKind::addCounter, .variable = 1, .amount = 5},  // the counter "door"
      {.kind = ActionKind::setCell, .amount = 143, .col = 259, .row = 219},
      {.kind = ActionKind::setCell, .amount = 1, .col = 0, .row = 0},
      {.kind = ActionKind::hideActor, .actor = 2},
      {.kind = ActionKind::showActor, .actor = 3},
      {.kind = ActionKind::hideActor, .actor = 6},
      {.kind = ActionKind::setScript, .actor = 3, .lines = {"5r\"Off | I go\"l"}},
      {.kind = ActionKind::setScript, .actor = 2, .lines = {"@ 1 : #"}},
      {.kind = ActionKind::playSong, .amount = 1},
      {.kind = ActionKind::playSong, .amount = 0},
      {.kind = ActionKind::playSong, .amount = 2},
      {.kind = ActionKind::moveHero, .col = 13, .row = 11},
      {.kind = ActionKind::moveHero, .col = 259, .row = 0},
      {.kind = ActionKind::endGame, .lines = {"The end\nThank you"}},
      {.kind = ActionKind::endGame, .lines = {"a\n"}},
      {.kind = ActionKind::endGame, .lines = {"a\n\nb"}},
      {.kind = ActionKind::endGame, .lines = {"\nBye"}},  // a first line left empty
      {.kind = ActionKind::endGame, .lines = {"\n\nb\n"}},
      {.kind = ActionKind::endGame, .lines = {"\n"}},
      {.kind = ActionKind::endGame, .lines = {"b\n\rc"}},
  };
  // One event of them all, and each alone, so a field lost in one action cannot hide behind
  // another of the same kind.
  const NotatedEvent all = notated({}, actions);
  EXPECT_EQ(roundTrip(all).actions, actions);
  for (const Action& a : actions) {
    const NotatedEvent one = notated({}, {a});
    EXPECT_EQ(roundTrip(one).actions, one.actions);
  }
  // The most actions an event holds.
  const NotatedEvent longest = notated({doorOn}, std::vector<Action>(255, actions[10]));
  const NotatedEvent read = roundTrip(longest);
  EXPECT_EQ(read.condition, longest.condition);
  EXPECT_EQ(read.actions, longest.actions);
}

TEST(EventWriter, EveryConditionReadsBackNodeForNode) {
  std::vector<Condition> cases;
  for (const ConditionOp op :
       {ConditionOp::equal, ConditionOp::notEqual, ConditionOp::less, ConditionOp::atLeast})
    for (const uint8_t value : {0, 1, 255}) {
      cases.push_back({{.op = op, .counter = true, .variable = 2, .value = value}});
      if (value <= 1) cases.push_back({{.op = op, .variable = 1, .value = value}});
    }
  cases.push_back({{.op = ConditionOp::equal, .variable = 4, .value = 1}});  // the flag "self"
  cases.push_back({both, {.op = ConditionOp::less, .variable = 6, .value = 1}, doorOn});  // ">="
  cases.push_back({both, doorOn, both, keyOff, coins3});  // a and b and c
  cases.push_back({both, both, doorOn, keyOff, coins3});  // (a and b) and c
  cases.push_back({both, both, doorOn, keyOff, both, coins3, doorOn});
  cases.push_back({negate, both, doorOn, keyOff});  // not (a and b)
  cases.push_back({both, negate, doorOn, negate, negate, keyOff});
  // The deepest nesting, of 'not' and of 'and' on the right.
  Condition nots(16, negate);
  nots.push_back(doorOn);
  cases.push_back(nots);
  Condition ands;
  for (int i = 0; i < 16; ++i) ands.insert(ands.end(), {both, keyOff});
  ands.push_back(coins3);
  cases.push_back(ands);
  // And of 'and' on the left, each in brackets: ((a and b) and b) and ...
  Condition leftAnds(16, both);
  leftAnds.push_back(doorOn);
  leftAnds.insert(leftAnds.end(), 16, keyOff);
  cases.push_back(leftAnds);
  for (const Condition& c : cases) {
    const NotatedEvent e = notated(c, {{.kind = ActionKind::setFlag}});
    const NotatedEvent read = roundTrip(e);
    EXPECT_EQ(read.condition, c);
    EXPECT_EQ(read.actions, e.actions);
  }
  EXPECT_EQ(roundTrip(notated({}, {})).actions.size(), 0u);
}

TEST(EventWriter, WritesTheTextABuilderWould) {
  // Each text read and written again is the same text.
  const char* const texts[] = {
      "if not key and coins >= 3\nsay Here is the key | Mind the door\ntake coins 3\nset key",
      "if (door and key) and not coins < 2\nsay @cat 25: Mew | Purr\nsay 0: 3 apples",
      "if door = 0 and key != 1\nscript cat 5r\"Off\"l\nhide self\nsong cave\nmove 13 11",
      "cell 20 30 10\nend The end | Thank you",
      "end | The end | | Thank you |",
      "say | Hm |",
      "",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(writeEventNotation(readEventNotation(text, names()), names()), text);
  }
}

TEST(EventWriter, RefusesWhatTheNotationCannotHold) {
  struct Case {
    const char* name;
    NotatedEvent event;
    const char* says;
  };
  auto only = [](Action a) { return notated({}, {std::move(a)}); };
  auto when = [](Condition c) { return notated(std::move(c), {{.kind = ActionKind::setFlag}}); };
  Condition tooDeep(17, negate);
  tooDeep.push_back(doorOn);
  // 17 ands, each the left side of the next: as deep as 17 nots, though its brackets are
  // read on the left.
  Condition tooDeepOnTheLeft(17, both);
  tooDeepOnTheLeft.push_back(doorOn);
  tooDeepOnTheLeft.insert(tooDeepOnTheLeft.end(), 17, keyOff);
  const Case cases[] = {
      {"a line with a bar", only(say(2, 0, {"a | b"})), "action 1: the line holds a '|'"},
      {"a line with a break", only(say(2, 0, {"a", "b\nc"})), "the line 2 holds a '|'"},
      {"a line that begins with a space", only(say(2, 0, {" a"})), "begins or ends with a space"},
      {"a line that ends with a tab", only(say(2, 0, {"a", "b\t"})), "begins or ends"},
      {"a first line that begins with a return", only(say(2, 0, {"\ra"})), "begins or ends"},
      {"one empty line", only(say(2, 0, {""})), "the line is empty"},
      {"no lines", only(say(2, 0, {})), "1 to 255 lines"},
      {"an empty script", only({.kind = ActionKind::setScript, .actor = 3, .lines = {""}}),
       "the script is empty"},
      {"a script of two lines",
       only({.kind = ActionKind::setScript, .actor = 3, .lines = {"r\nl"}}), "a line break"},
      {"an empty closing text", only({.kind = ActionKind::endGame, .lines = {""}}),
       "the closing text's line is empty"},
      {"a closing text that begins with a return",
       only({.kind = ActionKind::endGame, .lines = {"\rb\n\rc"}}),
       "the closing text's line 1 begins or ends with a space"},
      {"a closing text with a bar", only({.kind = ActionKind::endGame, .lines = {"a|b"}}),
       "holds a '|'"},
      {"an actor whose name has a space", only({.kind = ActionKind::hideActor, .actor = 5}),
       "action 1: actor 5 has no name an event can use"},
      {"an actor named self", only(say(4, 0, {"Hi"})), "actor 4 has no name"},
      {"no actor of that number", only({.kind = ActionKind::showActor, .actor = 40}),
       "actor 40 has no name"},
      {"a flag whose name has a space", only({.kind = ActionKind::setFlag, .variable = 3}),
       "flag 3 has no name"},
      {"the flag 'not' in a condition", when({{.op = ConditionOp::equal, .variable = 2}}),
       "the condition: flag 2 has no name the notation can use here"},
      {"the flag '(' in a condition", when({{.op = ConditionOp::equal, .variable = 5}}),
       "flag 5 has no name"},
      {"a counter a flag's name hides",
       when({{.op = ConditionOp::less, .counter = true, .variable = 1, .value = 4}}),
       "counter 1 has no name"},
      {"a flag compared with 2", when({{.op = ConditionOp::equal, .value = 2}}),
       "a flag is 0 or 1"},
      {"a condition that ends inside a node", when({both, doorOn}), "it ends inside a node"},
      {"a condition with a node over", when({doorOn, keyOff}), "it has nodes after its end"},
      {"more than 16 nested", when(tooDeep), "more than 16 nested"},
      {"more than 16 nested on the left", when(tooDeepOnTheLeft), "more than 16 nested"},
      {"an unknown operator", when({{.op = static_cast<ConditionOp>(9)}}), "no operator"},
      {"no tile", only({.kind = ActionKind::setCell, .amount = 0}), "tile 0 is none of the set's"},
      {"a tile past the set", only({.kind = ActionKind::setCell, .amount = 144}), "tile 144"},
      {"the hero hidden", only({.kind = ActionKind::hideActor, .actor = 1}), "the hero is always"},
      {"the hero given a script", only({.kind = ActionKind::setScript, .actor = 1, .lines = {"r"}}),
       "the hero is always"},
      {"a cell off the map", only({.kind = ActionKind::setCell, .amount = 1, .col = 260}),
       "cell (260, 0) is outside the map"},
      {"a move to a negative row", only({.kind = ActionKind::moveHero, .row = -1}),
       "outside the map"},
      {"a song without a name", only({.kind = ActionKind::playSong, .amount = 3}),
       "song 3 has no name"},
      {"an unknown action", only({.kind = static_cast<ActionKind>(12)}), "kind 12 is no action"},
      {"too many actions", notated({}, std::vector<Action>(256, {.kind = ActionKind::setFlag})),
       "more than 255 actions"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      const std::string text = writeEventNotation(c.event, names());
      ADD_FAILURE() << "written as: " << text;
    } catch (const EventWriteError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
  // Without a self, the event's own actor is named.
  NotationNames noSelf = names();
  noSelf.self = 0;
  EXPECT_EQ(writeEventNotation(only(say(2, 0, {"Hi"})), noSelf), "say @keeper Hi");
}

}  // namespace
}  // namespace authoring
