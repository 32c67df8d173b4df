// A version 2 world's logic unpacked into its Tiled sources: a world packed from sources that
// use every trigger, action and operator at their limits comes back to the same bytes, and a
// world file the sources cannot hold says what of it they do not.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>

#include "authoring/asset_files.h"
#include "authoring/tiled.h"
#include "driver/world_file.h"
#include "support/test_level.h"
#include "tools/tool_run.h"

namespace {

namespace fs = std::filesystem;
using driver::ActionKind;
using driver::ConditionOp;
using driver::TriggerKind;
using testing_support::TempDir;
using testing_support::tool;
using testing_support::ToolRun;

const fs::path assetsDir = TARNBEL_ASSETS_DIR;
const fs::path dataDir = TARNBEL_DATA_DIR;

std::string readText(const fs::path& path) {
  const std::vector<uint8_t> bytes = authoring::readFileBytes(path);
  return {bytes.begin(), bytes.end()};
}

void replaceOnce(std::string& text, const std::string& what, const std::string& with) {
  const size_t at = text.find(what);
  ASSERT_NE(at, std::string::npos) << what;
  text.replace(at, what.size(), with);
}

// A property whose text is already XML (so that a test can write a tab as &#9;).
std::string property(const std::string& name, const std::string& xml) {
  return "    <property name=\"" + name + "\">" + xml + "</property>\n";
}

std::string repeated(const std::string& part, int times, const std::string& between) {
  std::string s;
  for (int i = 0; i < times; ++i) s += (i == 0 ? "" : between) + part;
  return s;
}

// A song of its own for song `n`: one channel, or two for an even `n`, each of its own length.
std::string songText(int n) {
  std::string s =
      "tarnbel-song 1\nchannel 0\n  I o3 v63 a " + std::to_string(n + 1) + "\n  c 7\n  end\n";
  if (n % 2 == 0) s += "channel 1\n  I o3 v40 e 3\n  end\n";
  return s;
}

// The demo's sources with a world's logic at the layout's limits: 128 flags and 128 counters
// (one of each with a name of 255 characters), 15 extra songs, 1024 events of every trigger
// the sources have (the start, touches and hits of actors named and reached through self, and
// rectangles of cells up to the map's last), every action, every operator, the deepest
// conditions, an event of 255 actions and a conversation of 255 lines, texts with XML's own
// characters, a tab and a carriage return, a closing text whose first line is empty, an event of
// only a condition and one of nothing.
void writeLimitSources(const fs::path& dir) {
  for (const char* name : {"tiles.tsx", "tiles.png", "world.song", "sprites.png"})
    fs::copy_file(assetsDir / name, dir / name);
  std::string songs = "cave=cave.song";
  authoring::writeTextFile(dir / "cave.song", songText(1));
  for (int n = 2; n <= 15; ++n) {
    const std::string name = "tune_" + std::to_string(n);
    authoring::writeTextFile(dir / (name + ".song"), songText(n));
    songs += " " + name + "=" + name + ".song";
  }
  const std::string longFlag(255, 'F');
  std::string flags = "door key=1 " + longFlag;
  for (int i = 0; i < 125; ++i) flags += (i % 3 == 0 ? ", f" : " f") + std::to_string(i);
  std::string counters = "coins=3 c-7=255";
  for (int i = 0; i < 126; ++i) counters += " n_" + std::to_string(i) + (i % 5 ? "" : "=9");
  std::string tmx = readText(assetsDir / "world.tmx");
  replaceOnce(tmx, "  <property name=\"song\"",
              "  <property name=\"flags\" value=\"" + flags +
                  "\"/>\n"
                  "  <property name=\"counters\" value=\"" +
                  counters +
                  "\"/>\n"
                  "  <property name=\"songs\" value=\"" +
                  songs +
                  "\"/>\n"
                  "  <property name=\"on-start\"># the world begins\nset door\nsong cave\n"
                  "song tune_15\nsong world\nsay @keeper 0: 3 apples | &amp; pears</property>\n"
                  "  <property name=\"song\"");
  // The scripted character and the wall follower, reached only as self; a keeper and a cat
  // by name.
  replaceOnce(tmx, "    <property name=\"speech\" value=\"Gandalf\"/>\n",
              "    <property name=\"speech\" value=\"Gandalf\"/>\n" +
                  property("on-touch",
                           "if not key and coins &gt;= 3\nsay Here is the key | Mind the door\n"
                           "take coins 3\nset key") +
                  property("on-hit", "say 255: ouch\nhide self\nshow self"));
  replaceOnce(tmx, "    <property name=\"speech\" value=\"Twin\"/>\n",
              "    <property name=\"speech\" value=\"Twin\"/>\n" +
                  property("on-touch", "script self 5r&quot;Off | I go&quot;l\nsay 0: @ first"));
  auto actor = [](int id, const char* name, const char* type, int x, const std::string& more) {
    return "  <object id=\"" + std::to_string(id) + "\" name=\"" + name + "\" x=\"" +
           std::to_string(x) + "\" y=\"24\" type=\"" + type +
           "\">\n   <properties>\n    <property name=\"sprites\" type=\"int\" value=\"13\"/>\n" +
           more + "   </properties>\n   <point/>\n  </object>\n";
  };
  const std::string actors =
      actor(10, "keeper", "Actor", 232,
            property("on-touch",
                     "if (door and key) and not coins &lt; 2\nsay @cat 25: Mew | | Purr\n"
                     "add coins 255\nsay 0: 12") +
                property("on-hit",
                         "if door = 0 and key != 1 and coins &lt; 200 and c-7 != 0\nclear door\n"
                         "hide cat\nshow cat\nscript keeper 3r")) +
      actor(11, "cat", "WallFollowerActor", 264,
            property("on-touch", "if " + longFlag +
                                     " = 0 and c-7 &gt;= 255\nmove 259 219\n"
                                     "cell 0 0 1\ntake c-7 1") +
                property("on-hit", "end The end | | Thank you &amp; goodbye |"));
  replaceOnce(tmx, " </objectgroup>\n</map>", actors + " </objectgroup>\n</map>");

  // 1 + 7 events so far; 1016 rectangles make the most a world holds.
  auto trigger = [](int id, int col, int row, int width, int height, const std::string& xml) {
    return "  <object id=\"" + std::to_string(id) + "\" x=\"" + std::to_string(col * 16) +
           "\" y=\"" + std::to_string(row * 16) + "\" width=\"" + std::to_string(width * 16) +
           "\" height=\"" + std::to_string(height * 16) + "\">\n   <properties>\n" +
           property("on-enter", xml) + "   </properties>\n  </object>\n";
  };
  std::string many;
  for (int i = 0; i < 255; ++i)
    many += i % 3 == 0   ? "add n_" + std::to_string(i % 126) + " " + std::to_string(i) + "\n"
            : i % 3 == 1 ? "cell " + std::to_string(i) + " " + std::to_string(i % 220) + " " +
                               std::to_string(1 + i % 143) + "\n"
                         : "set f" + std::to_string(i % 125) + "\n";
  std::string triggers =
      trigger(100, 2, 3, 1, 1,
              "if " + repeated("not", 15, " ") +
                  " (door and coins &gt;= 2)\n"
                  "say @keeper a&#9;b | c&#13;d | &lt;&amp;&gt; &quot;q&quot;\nend | Bye") +
      trigger(101, 250, 210, 10, 10, many) +
      trigger(102, 0, 0, 260, 220,
              "if " + repeated("key", 17, " and ") +
                  "\nsay @keeper 1: " + repeated("x", 254, " | ") + " | " + std::string(255, 'w')) +
      trigger(103, 13, 11, 13, 11, "if door") + trigger(104, 5, 5, 2, 3, "# nothing");
  for (int i = 0; i < 1011; ++i)
    triggers += trigger(200 + i, i % 259, i % 217, 1 + i % 2, 1 + i % 3,
                        "if f" + std::to_string(i % 125) + " != " + std::to_string(i % 2) +
                            "\nset f" + std::to_string((i + 1) % 125) + "\ntake n_" +
                            std::to_string(i % 126) + " " + std::to_string(i % 256));
  replaceOnce(tmx, "</map>",
              " <objectgroup id=\"9\" name=\"triggers\">\n" + triggers + " </objectgroup>\n</map>");
  authoring::writeTextFile(dir / "world.tmx", tmx);
}

TEST(UnpackLogic, AWorldPackedFromSourcesAtTheLimitsUnpacksAndPacksToTheSameBytes) {
  TempDir dir;
  writeLimitSources(dir.path());
  // Packed with --force: other checks may judge the world, but these bytes are what must
  // come back.
  const ToolRun packed = tool({"pack-world", (dir.path() / "world.tmx").string(), "-o",
                               (dir.path() / "WORLD.DAT").string(), "--force"});
  ASSERT_EQ(packed.code, 0) << packed.err;
  const std::vector<uint8_t> bytes = authoring::readFileBytes(dir.path() / "WORLD.DAT");
  const driver::WorldFile world = driver::parseWorldFile(bytes);

  // The fixture holds what it says it does.
  const driver::WorldLogic& logic = world.logic;
  ASSERT_EQ(logic.flags.size(), driver::maxWorldFlags);
  ASSERT_EQ(logic.counters.size(), driver::maxWorldCounters);
  ASSERT_EQ(logic.songs.size(), driver::maxWorldExtraSongs);
  ASSERT_EQ(logic.events.size(), driver::maxWorldEvents) << packed.err;  // every text read
  std::set<TriggerKind> triggers;
  std::set<ActionKind> actions;
  std::set<ConditionOp> ops;
  std::set<std::string> closings;
  size_t mostActions = 0;
  for (const driver::WorldEvent& e : logic.events) {
    triggers.insert(e.trigger.kind);
    for (const driver::ConditionNode& n : e.condition) ops.insert(n.op);
    for (const driver::Action& a : e.actions) {
      actions.insert(a.kind);
      if (a.kind == ActionKind::endGame) closings.insert(a.lines.at(0));
    }
    mostActions = std::max(mostActions, e.actions.size());
  }
  EXPECT_EQ(closings, (std::set<std::string>{"\nBye", "The end\n\nThank you & goodbye\n"}));
  EXPECT_EQ(triggers.size(), 4u);  // all but a room entered, which the sources do not have
  EXPECT_EQ(actions.size(), driver::lastActionKind + 1u);
  EXPECT_EQ(ops.size(), 6u);
  EXPECT_EQ(mostActions, 255u);

  const ToolRun unpacked =
      tool({"unpack-level", (dataDir / "EDITOR.DAT").string(), (dir.path() / "WORLD.DAT").string(),
            "-o", (dir.path() / "u").string()});
  ASSERT_EQ(unpacked.code, 0) << unpacked.err;
  EXPECT_EQ(unpacked.err, "");
  EXPECT_NE(unpacked.out.find("song-15.song"), std::string::npos) << unpacked.out;
  const ToolRun again = tool({"pack-world", (dir.path() / "u/world.tmx").string(), "-o",
                              (dir.path() / "again.DAT").string(), "--force"});
  ASSERT_EQ(again.code, 0) << again.err;
  const std::vector<uint8_t> back = authoring::readFileBytes(dir.path() / "again.DAT");
  ASSERT_EQ(back.size(), bytes.size());
  EXPECT_TRUE(back == bytes);  // not EXPECT_EQ: a megabyte of bytes would fill the log
  if (back != bytes) {
    EXPECT_EQ(driver::parseWorldFile(back), world);
  }
}

TEST(UnpackLogic, EveryExampleWorldUnpacksAndPacksToItsOwnWorldFile) {
  TempDir dir;
  size_t worlds = 0;
  for (const fs::directory_entry& world : fs::directory_iterator(TARNBEL_WORLDS_DIR)) {
    SCOPED_TRACE(world.path().string());
    ++worlds;
    const fs::path out = dir.path() / world.path().filename();
    const ToolRun unpacked = tool({"unpack-level", (world.path() / "EDITOR.DAT").string(),
                                   (world.path() / "WORLD.DAT").string(), "-o", out.string()});
    ASSERT_EQ(unpacked.code, 0) << unpacked.err;
    EXPECT_EQ(unpacked.err, "");
    const ToolRun packed =
        tool({"pack-world", (out / "world.tmx").string(), "-o", (out / "WORLD.DAT").string()});
    ASSERT_EQ(packed.code, 0) << packed.err;
    EXPECT_EQ(authoring::readFileBytes(out / "WORLD.DAT"),
              authoring::readFileBytes(world.path() / "WORLD.DAT"));
  }
  EXPECT_GE(worlds, 2u);  // the Lanterns and the quest at least
}

// A world file written by hand, on the demo's actors, with a little logic.
driver::WorldFile handMade() {
  driver::WorldFile w = driver::builtinWorld();
  w.version = driver::worldLogicVersion;
  w.actors[1].name = "keeper";
  w.actors[1].speech = "Hello\nthere\t& \"you\"\r";  // what an attribute would not keep
  w.actors[1].script = "r\tl";
  w.logic.flags = {{"door", 0}, {"key", 1}};
  w.logic.counters = {{"coins", 2}};
  w.logic.events = {
      {.trigger = {.kind = TriggerKind::start},
       .actions = {{.kind = ActionKind::setFlag, .variable = 0},
                   // A closing text whose first line is left empty.
                   {.kind = ActionKind::endGame, .lines = {"\nThe end"}}}},
      {.trigger = {.kind = TriggerKind::touch, .actor = 2},
       .condition = {{.op = ConditionOp::equal, .variable = 1, .value = 1}},
       .actions = {{.kind = ActionKind::say, .actor = 2, .lines = {"Hi"}}}},
      {.trigger = {.kind = TriggerKind::enterCells, .col0 = 1, .row0 = 2, .col1 = 3, .row1 = 4},
       .actions = {{.kind = ActionKind::addCounter, .variable = 0, .amount = 1}}},
  };
  return w;
}

TEST(UnpackLogic, WhatTheSourcesCannotHoldIsSaidAndTheRestWritten) {
  using driver::WorldEvent;
  struct Case {
    const char* name;
    std::function<void(driver::WorldFile&)> edit;
    const char* says;
    // The world the sources pack back to, from the one unpacked.
    std::function<void(driver::WorldFile&)> expected;
  };
  auto dropEvent = [](size_t i) {
    return [i](driver::WorldFile& w) {
      w.logic.events.erase(w.logic.events.begin() + static_cast<long>(i));
    };
  };
  const WorldEvent room{.trigger = {.kind = TriggerKind::enterRoom, .col0 = 13, .row0 = 11},
                        .actions = {{.kind = ActionKind::clearFlag, .variable = 0}}};
  const Case cases[] = {
      {"a room entered", [&](driver::WorldFile& w) { w.logic.events.push_back(room); },
       "WORLD.DAT: warning: event 4 (the room at (13, 11)) is not written: the sources have no "
       "trigger for a room entered",
       dropEvent(3)},
      {"a second start", [](driver::WorldFile& w) { w.logic.events.push_back(w.logic.events[0]); },
       "event 4 (the start) is not written: the sources hold one such event", dropEvent(3)},
      {"a second touch of one actor",
       [](driver::WorldFile& w) { w.logic.events.push_back(w.logic.events[1]); },
       "event 4 (the touch of actor 2) is not written", dropEvent(3)},
      {"a line the notation cannot hold",
       [](driver::WorldFile& w) { w.logic.events[1].actions[0].lines = {" Hi"}; },
       "event 2 (the touch of actor 2) is not written: action 1: the line begins or ends with a "
       "space",
       dropEvent(1)},
      {"an actor with no name an event can use",
       [](driver::WorldFile& w) {
         w.logic.events[2].actions.push_back({.kind = ActionKind::hideActor, .actor = 3});
       },
       "event 3 (the cells (1, 2) to (3, 4)) is not written: action 2: actor 3 has no name",
       dropEvent(2)},
      {"events in another order",
       [](driver::WorldFile& w) { std::swap(w.logic.events[1], w.logic.events[2]); },
       "its events are tried in another order once packed again",
       [](driver::WorldFile& w) { std::swap(w.logic.events[1], w.logic.events[2]); }},
      {"names the properties cannot list",
       [](driver::WorldFile& w) {
         w.logic.flags[0].name = "the door";
         w.logic.flags[1].name = "";
         w.logic.counters[0].name = "coins=2";
       },
       "flag 0's name \"the door\" is no name the flags property and the events can use",
       [](driver::WorldFile& w) {
         w.logic.flags[0].name = "flag-0";
         w.logic.flags[1].name = "flag-1";
         w.logic.counters[0].name = "counter-0";
       }},
      {"a name a condition reads as another",
       [](driver::WorldFile& w) {
         w.logic.counters[0].name = "key";
         w.logic.events[1].condition = {{.op = ConditionOp::less, .counter = true, .value = 2}};
       },
       "counter 0's name \"key\" is no name the counters property and the events can use",
       [](driver::WorldFile& w) { w.logic.counters[0].name = "counter-0"; }},
      {"a version 2 world with no logic", [](driver::WorldFile& w) { w.logic = {}; },
       "it is a version 2 file with no logic; packed again it is a version 1 file",
       [](driver::WorldFile& w) { w.version = driver::worldFileVersion; }},
      {"an actor's name of two lines, which an object's name does not keep",
       [](driver::WorldFile& w) { w.actors[2].name = "one\ntwo"; },
       "WORLD.DAT: warning: the sources written pack to another world file than it",
       [](driver::WorldFile& w) { w.actors[2].name = "one two"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    driver::WorldFile world = handMade();
    c.edit(world);
    authoring::writeFileBytes(dir.path() / "WORLD.DAT", driver::encodeWorldFile(world));
    const ToolRun unpacked =
        tool({"unpack-level", (dataDir / "EDITOR.DAT").string(),
              (dir.path() / "WORLD.DAT").string(), "-o", (dir.path() / "u").string()});
    ASSERT_EQ(unpacked.code, 0) << unpacked.err;
    EXPECT_NE(unpacked.err.find(c.says), std::string::npos) << unpacked.err;
    const ToolRun packed = tool({"pack-world", (dir.path() / "u/world.tmx").string(), "-o",
                                 (dir.path() / "again.DAT").string(), "--force"});
    ASSERT_EQ(packed.code, 0) << packed.err;
    driver::WorldFile expected = world;
    c.expected(expected);
    EXPECT_EQ(driver::parseWorldFile(authoring::readFileBytes(dir.path() / "again.DAT")), expected);
  }
  // And the hand-made world itself comes back whole, without a word, its speech of two lines
  // too.
  TempDir dir;
  authoring::writeFileBytes(dir.path() / "WORLD.DAT", driver::encodeWorldFile(handMade()));
  const ToolRun unpacked =
      tool({"unpack-level", (dataDir / "EDITOR.DAT").string(), (dir.path() / "WORLD.DAT").string(),
            "-o", (dir.path() / "u").string()});
  ASSERT_EQ(unpacked.code, 0);
  EXPECT_EQ(unpacked.err, "");
}

TEST(UnpackLogic, ItsSongFilesAreNotWrittenOverItsInputs) {
  TempDir dir;
  driver::WorldFile world = handMade();
  world.logic.songs = {world.channels};
  const fs::path song = dir.path() / "song-1.song";
  authoring::writeFileBytes(song, driver::encodeWorldFile(world));  // the world file by that name
  const ToolRun unpacked = tool({"unpack-level", (dataDir / "EDITOR.DAT").string(), song.string(),
                                 "-o", dir.path().string()});
  EXPECT_NE(unpacked.code, 0);
  EXPECT_NE(unpacked.err.find("song-1.song"), std::string::npos) << unpacked.err;
  EXPECT_EQ(driver::parseWorldFile(authoring::readFileBytes(song)), world);
}

}  // namespace
