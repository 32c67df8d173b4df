// The events' notation: each action's form, the condition's grammar, and every fault at its
// line and column.
#include "authoring/event_notation.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "driver/world_file.h"

namespace authoring {
namespace {

using driver::Action;
using driver::ActionKind;
using driver::ConditionNode;
using driver::ConditionOp;

// Reads short event texts with readEventNotation and compares the actions, condition nodes, faults
// and places that come back. They all use this one set of names, in which self is actor 2, the
// keeper. A condition is a flat list with each operator before its operands, so the order of the
// nodes alone gives the nesting. The nesting test and the last one also send what was read through
// encodeWorldFile and parseWorldFile, which holds the notation to what the world file can carry.
NotationNames names() {
  return {.flags = {{"door", 0}, {"key", 1}},
          .counters = {{"coins", 0}},
          .actors = {{"hero", 1}, {"keeper", 2}, {"cat", 3}},
          .songs = {{"world", 0}, {"cave", 1}},
          .self = 2};
}

TEST(EventNotation, EachActionReadsIntoItsFields) {
  struct Case {
    const char* text;
    Action action;
  };
  // A say without '@' is spoken by self, here actor 2, while "@cat 25:" gives actor 3 and an
  // amount of 25. The bars split a say into separate lines with the spaces around them dropped,
  // but an end joins its parts with newlines into a single string. A script's text is kept as
  // written, quotes included.
  const Case cases[] = {
      {"say Hello there", {.kind = ActionKind::say, .actor = 2, .lines = {"Hello there"}}},
      {"say @cat 25: Mew | Purr  |Hiss",
       {.kind = ActionKind::say, .actor = 3, .amount = 25, .lines = {"Mew", "Purr", "Hiss"}}},
      {"say @self Me", {.kind = ActionKind::say, .actor = 2, .lines = {"Me"}}},
      {"set key", {.kind = ActionKind::setFlag, .variable = 1}},
      {"clear door", {.kind = ActionKind::clearFlag, .variable = 0}},
      {"add coins 255", {.kind = ActionKind::addCounter, .variable = 0, .amount = 255}},
      {"take coins 0", {.kind = ActionKind::takeCounter, .variable = 0, .amount = 0}},
      {"cell 259 219 10", {.kind = ActionKind::setCell, .amount = 10, .col = 259, .row = 219}},
      {"hide self", {.kind = ActionKind::hideActor, .actor = 2}},
      {"show cat", {.kind = ActionKind::showActor, .actor = 3}},
      {"script cat 5r\"Off I go\"l",
       {.kind = ActionKind::setScript, .actor = 3, .lines = {"5r\"Off I go\"l"}}},
      {"song cave", {.kind = ActionKind::playSong, .amount = 1}},
      {"move 13 11", {.kind = ActionKind::moveHero, .col = 13, .row = 11}},
      {"end The end | Thank you", {.kind = ActionKind::endGame, .lines = {"The end\nThank you"}}},
      // Empty lines are lines of the closing text, the first too.
      {"end | Bye", {.kind = ActionKind::endGame, .lines = {"\nBye"}}},
      {"end  |  | Bye |", {.kind = ActionKind::endGame, .lines = {"\n\nBye\n"}}},
      {"end |", {.kind = ActionKind::endGame, .lines = {"\n"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const NotatedEvent e = readEventNotation(c.text, names());
    EXPECT_TRUE(e.condition.empty());
    // Must stop the test, since the next line indexes the first action.
    ASSERT_EQ(e.actions.size(), 1u);
    EXPECT_EQ(e.actions[0], c.action);
  }
}

TEST(EventNotation, ConditionsReadIntoTheirNodes) {
  // A flag named alone means that it equals 1.
  const ConditionNode doorOn{.op = ConditionOp::equal, .variable = 0, .value = 1};
  const ConditionNode keyOn{.op = ConditionOp::equal, .variable = 1, .value = 1};
  // A counter named alone means at least 1. The variable is left at its default, which is the
  // number of coins.
  const ConditionNode coinsAny{.op = ConditionOp::atLeast, .counter = true, .value = 1};
  struct Case {
    const char* text;
    driver::Condition condition;
  };
  // A chain of 'and' nests to the right: "door and key and coins" is both, door, both, key, coins.
  // Brackets turn this round: in the last case the outer both comes first, then the negate with
  // its own both, door and key, and coins ends the list as the outer right side.
  const Case cases[] = {
      {"if door", {doorOn}},
      {"if coins", {coinsAny}},
      {"if door = 0", {{.op = ConditionOp::equal, .variable = 0, .value = 0}}},
      {"if coins != 3", {{.op = ConditionOp::notEqual, .counter = true, .value = 3}}},
      {"if coins<3", {{.op = ConditionOp::less, .counter = true, .value = 3}}},
      {"if coins >= 255", {{.op = ConditionOp::atLeast, .counter = true, .value = 255}}},
      {"if not door", {{.op = ConditionOp::negate}, doorOn}},
      {"if door and key and coins",
       {{.op = ConditionOp::both}, doorOn, {.op = ConditionOp::both}, keyOn, coinsAny}},
      {"if not (door and key) and coins",
       {{.op = ConditionOp::both},
        {.op = ConditionOp::negate},
        {.op = ConditionOp::both},
        doorOn,
        keyOn,
        coinsAny}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The line after the condition gives one action, so a condition that ran on past its line
    // would change the count.
    const NotatedEvent e = readEventNotation(std::string(c.text) + "\nset door", names());
    EXPECT_EQ(e.condition, c.condition);
    EXPECT_EQ(e.actions.size(), 1u);
  }
}

TEST(EventNotation, ALongerEventKeepsItsOrderAndSkipsCommentsAndBlankLines) {
  // The 'if' is on the text's second line but still counts as the event's first, because comments
  // do not. Line ends are mixed here, and a carriage return must not end up in the words said.
  const NotatedEvent e = readEventNotation(
      "# the keeper gives the key once\r\nif not key\r\n\r\n  say Take it\r\nset key\n  \n",
      names());
  EXPECT_EQ(e.condition,
            (driver::Condition{{.op = ConditionOp::negate},
                               {.op = ConditionOp::equal, .variable = 1, .value = 1}}));
  EXPECT_EQ(e.actions,
            (std::vector<Action>{{.kind = ActionKind::say, .actor = 2, .lines = {"Take it"}},
                                 {.kind = ActionKind::setFlag, .variable = 1}}));
  // An empty text is an event with no actions, not a fault.
  EXPECT_TRUE(readEventNotation("", names()).actions.empty());
}

TEST(EventNotation, FaultsAreNamedAtTheirLineAndColumn) {
  NotationNames noSelf = names();
  // A self of 0 means that no actor is speaking, so a say without '@' and the name 'self' both
  // become faults.
  noSelf.self = 0;
  using enum FaultKind;
  struct Case {
    const char* text;
    int line, column;
    const char* says;
    bool withoutSelf = false;
    FaultKind kind = eventNotation;
  };
  const Case cases[] = {
      {"jump", 1, 1, "'jump' is no action"},
      {"set\n  set lamp", 1, 4, "the line ends where flag should be"},
      {"set door\n  set lamp", 2, 7, "there is no flag named 'lamp'"},
      {"add coins", 1, 10, "the line ends where an amount should be"},
      {"add coins 256", 1, 11, "an amount 256 is over 255"},
      {"add coins x", 1, 11, "'x' is not an amount"},
      {"add door 1", 1, 5, "there is no counter named 'door'"},
      {"cell 260 0 1", 1, 6, "cell (260, 0) is outside the map", false, eventCell},
      {"cell 0 220 1", 1, 6, "cell (0, 220) is outside the map", false, eventCell},
      {"move 13 4000", 1, 6, "cell (13, 4000) is outside the map", false, eventCell},
      {"cell 0 0 0", 1, 10, "tile 0 is none of the set's, 1 to 143", false, eventCell},
      {"cell 0 0 144", 1, 10, "tile 144 is none of the set's", false, eventCell},
      {"cell 0 70000 1", 1, 8, "a row 70000 is over 65535"},
      {"move 1 2 3", 1, 10, "'3' follows where the line should end"},
      {"hide dog", 1, 6, "there is no actor named 'dog'", false, eventActor},
      {"say @dog Hi", 1, 6, "there is no actor named 'dog'", false, eventActor},
      {"script hero r", 1, 8, "'hero' is the hero, whom script cannot take", false, eventActor},
      {"show hero", 1, 6, "'hero' is the hero, whom show cannot take", false, eventActor},
      {"song hall", 1, 6, "there is no song named 'hall'", false, eventSong},
      {"say 5 Hi", 1, 7, "a ':' is missing after the frames"},
      {"say @", 1, 6, "the line ends where actor should be"},
      {"say", 1, 4, "the line ends where the line to say should be"},
      {"say Hi", 1, 1, "'say' here needs '@'", true},
      {"hide self", 1, 6, "'self' names no actor here", true},
      {"set door\nif key", 2, 1, "'if' comes only on an event's first line"},
      {"if", 1, 3, "the line ends where a flag, a counter, 'not' or '(' should be"},
      {"if lamp", 1, 4, "there is no flag or counter named 'lamp'"},
      {"if door = 2", 1, 11, "a flag is 0 or 1"},
      {"if (door and key", 1, 17, "a ')' is missing here"},
      {"if door key", 1, 9, "'key' follows where the line should end"},
      {"if door & key", 1, 9, "'&' is not part of the notation"},
      {"if not not not not not not not not not not not not not not not not not door", 1, 68,
       "more than 16 nested"},
      {"script cat", 1, 11, "the line ends where the script should be"},
      {"end", 1, 4, "the line ends where the closing text should be"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      readEventNotation(c.text, c.withoutSelf ? noSelf : names());
      ADD_FAILURE() << "read";
    } catch (const NotationError& e) {
      EXPECT_EQ(e.line, c.line) << e.what();
      EXPECT_EQ(e.column, c.column) << e.what();
      // Only a part of the message is looked for, so a case can leave out how it goes on.
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
      EXPECT_EQ(e.kind, c.kind) << e.what();
    }
  }
}

// The world file that holds `condition` on a touch of actor 2, written and read back.
driver::WorldFile worldWith(const driver::Condition& condition) {
  driver::WorldFile w;
  w.version = driver::worldLogicVersion;
  // Four actors, the hero first, so that the touch of actor 2 refers to one that is there.
  w.actors = {{.type = actors::ActorType::playerActor}, {}, {}, {}};
  // Flags and counters stand in the order names() numbers them, so a condition read with those
  // names means the same variables here.
  w.logic.flags = {{"door", 0}, {"key", 0}};
  w.logic.counters = {{"coins", 0}};
  w.logic.events = {{.trigger = {.kind = driver::TriggerKind::touch, .actor = 2},
                     .condition = condition,
                     .actions = {{.kind = driver::ActionKind::setFlag}}}};
  return driver::parseWorldFile(driver::encodeWorldFile(w));
}

TEST(EventNotation, NestingIsCountedAsTheWorldFileCountsIt) {
  // Each shape nested `n` deep, and where its deepest and/not is in the text. An 'and' inside
  // brackets on the left of another is as deep inside it as one on its right.
  struct Shape {
    const char* name;
    std::string (*text)(int n);
    // The offset is taken in the whole line, with its "if ", so adding one gives the column a
    // fault reports.
    size_t (*deepest)(const std::string& text);  // the column less one
  };
  const Shape shapes[] = {
      {"nots",
       [](int n) {
         std::string t;
         for (int i = 0; i < n; ++i) t += "not ";
         return t + "door";
       },
       [](const std::string& t) { return t.rfind("not"); }},
      {"ands on the right",
       [](int n) {
         std::string t = "door";
         // For n of 2 this is "door and key and key"; the chain nests to the right, so the last
         // 'and' is the deepest.
         for (int i = 0; i < n; ++i) t += " and key";
         return t;
       },
       [](const std::string& t) { return t.rfind("and"); }},
      {"ands on the left, bracketed",
       [](int n) {
         std::string t = "door";
         // For n of 2 this is "((door and key) and key)"; each turn wraps the text so far, so the
         // first 'and' is the deepest.
         for (int i = 0; i < n; ++i) t = "(" + t + " and key)";
         return t;
       },
       [](const std::string& t) { return t.find("and"); }},
      {"a chain on the right of the left side",
       [](int n) {
         std::string t = "door";
         // Starts at 1 because the 'and' after the brackets is the nth level.
         for (int i = 1; i < n; ++i) t += " and key";
         return "(" + t + ") and door";
       },
       [](const std::string& t) { return t.rfind("and", t.rfind("and") - 1); }},
      {"not of a bracketed and, on the left",
       [](int n) {
         std::string t = "door";
         // Each turn adds two levels, a not and an and. For 16 that is eight turns; for 17 it is
         // also eight, and the odd level comes from the extra "not " in front.
         for (int i = 0; i + 1 < n; i += 2) t = "not (" + t + " and key)";
         return n % 2 == 0 ? t : "not " + t;
       },
       [](const std::string& t) { return t.find("and"); }},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    const std::string deepest = "if " + shape.text(16);
    const NotatedEvent e = readEventNotation(deepest + "\nset key", names());
    // Sixteen levels must also survive the world file, so the two limits cannot drift apart
    // unnoticed.
    EXPECT_EQ(worldWith(e.condition).logic.events[0].condition, e.condition) << deepest;
    EXPECT_EQ(driver::firstNodeTooDeep(e.condition), std::nullopt) << deepest;
    const std::string tooDeep = "if " + shape.text(17);
    SCOPED_TRACE(tooDeep);
    try {
      readEventNotation(tooDeep + "\nset key", names());
      ADD_FAILURE() << "read";
    } catch (const NotationError& error) {
      EXPECT_EQ(error.line, 1);
      // For the nots, the 17th begins at offset 3 + 16 * 4 = 67, so the column is 68.
      EXPECT_EQ(error.column, static_cast<int>(shape.deepest(tooDeep)) + 1) << error.what();
      EXPECT_STREQ(error.what(), "more than 16 nested 'and' and 'not'");
    }
  }
}

TEST(EventNotation, ALineNestedBeyondAnyConditionIsAFaultNotACrash) {
  struct Case {
    std::string text;
    int column;
    const char* says;
  };
  // Two limits meet here. Brackets add no nodes, so 255 of them still leave one node, and the
  // 256th, at column 3 + 256 = 259, breaks the bound on the reading itself. The line of nots
  // passes both limits, and the lower one must be reported, at the 17th 'not'.
  const Case cases[] = {
      // Brackets alone nest nothing, but the reading is bounded.
      {"if " + std::string(255, '(') + "door" + std::string(255, ')'), 0, nullptr},
      {"if " + std::string(100000, '(') + "door" + std::string(100000, ')'), 3 + 256,
       "more than 255 nested 'and', 'not' and '('"},
      // Far past the bound, what is wrong is still the nesting of the nodes: the 17th not.
      {"if " +
           [] {
             std::string t;
             for (int i = 0; i < 100000; ++i) t += "not ";
             return t;
           }() +
           "door",
       3 + 16 * 4 + 1, "more than 16 nested 'and' and 'not'"},
  };
  for (const Case& c : cases) {
    // The texts run to hundreds of thousands of characters, so the trace shows only their start.
    SCOPED_TRACE(c.text.substr(0, 40));
    // A case with no message is one that must be read.
    if (c.says == nullptr) {
      EXPECT_EQ(readEventNotation(c.text, names()).condition.size(), 1u);
      continue;
    }
    try {
      readEventNotation(c.text, names());
      ADD_FAILURE() << "read";
    } catch (const NotationError& error) {
      EXPECT_EQ(error.column, c.column) << error.what();
      EXPECT_STREQ(error.what(), c.says);
    }
  }
}

TEST(EventNotation, ThePlacesOfItsPartsAreKept) {
  // Each condition node at its word, each action at its verb, each text at its first
  // character after the spaces that are not part of it.
  const NotatedEvent e = readEventNotation(
      "# a comment\nif not key and coins >= 2\n  say @cat 5: Mew |  Purr\nset door\n"
      "script cat 3r\"Off\"\nend Bye|  See you",
      names());
  const std::vector<NotationPlace> condition = {{2, 12}, {2, 4}, {2, 8}, {2, 16}};
  EXPECT_EQ(e.places.condition, condition) << "and, not, key, coins";
  EXPECT_EQ(e.places.actions, (std::vector<NotationPlace>{{3, 3}, {4, 1}, {5, 1}, {6, 1}}));
  // There is one list for each action, empty for "set door", so the indexes match those of the
  // actions. The closing text keeps a place for each part, 5 and 11, although the action holds it
  // as one string.
  EXPECT_EQ(e.places.texts, (std::vector<std::vector<NotationPlace>>{
                                {{3, 15}, {3, 22}}, {}, {{5, 12}}, {{6, 5}, {6, 11}}}));
}

TEST(EventNotation, WhatItReadsTheWorldFileTakes) {
  // Every action and the deepest condition the notation allows, packed and read back.
  const NotatedEvent e = readEventNotation(
      "if not not not not not not not not not not not not not not not (door and coins >= 2)\n"
      "say @cat 3: a | b\nset key\nclear door\nadd coins 1\ntake coins 1\ncell 1 1 20\n"
      "hide cat\nshow cat\nscript cat r\nsong cave\nmove 20 20\nend Bye",
      names());
  driver::WorldFile w;
  w.version = driver::worldLogicVersion;
  // The actors, flags and counters match names() in number and order, so that the numbers in the
  // actions above refer to entries of this world.
  w.actors = {{.type = actors::ActorType::playerActor}, {}, {}, {}};
  w.logic.flags = {{"door", 0}, {"key", 0}};
  w.logic.counters = {{"coins", 0}};
  w.logic.songs = {{}};
  w.logic.events = {{.trigger = {.kind = driver::TriggerKind::touch, .actor = 2},
                     .condition = e.condition,
                     .actions = e.actions}};
  // Comparing whole worlds also catches an action whose fields change in the packing, not only one
  // that is refused.
  EXPECT_EQ(driver::parseWorldFile(driver::encodeWorldFile(w)), w);
}

}  // namespace
}  // namespace authoring
