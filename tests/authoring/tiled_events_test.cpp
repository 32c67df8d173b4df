// A world's events in its Tiled map: the map's flags, counters and on-start, an actor's
// on-touch, the triggers layer, packed into a version 2 world file, and their faults named at
// the map's line and the text's line and column.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "authoring/asset_files.h"
#include "driver/world_file.h"
#include "support/test_level.h"
#include "tools/tool_run.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;
using testing_support::tool;

std::string replaced(std::string text, const std::string& what, const std::string& with) {
  const size_t at = text.find(what);
  EXPECT_NE(at, std::string::npos) << what;
  if (at != std::string::npos) text.replace(at, what.size(), with);
  return text;
}

// The demo's sources in `dir`, with a copy of the song as cave.song, their map given the
// world's logic by `edit`.
void writeSources(const fs::path& dir, const std::function<std::string(std::string)>& edit) {
  const fs::path assets = TARNBEL_ASSETS_DIR;
  for (const char* name : {"tiles.tsx", "tiles.png", "world.song", "sprites.png"})
    fs::copy_file(assets / name, dir / name);
  fs::copy_file(assets / "world.song", dir / "cave.song");
  std::ifstream in(assets / "world.tmx");
  std::stringstream tmx;
  tmx << in.rdbuf();
  std::ofstream(dir / "world.tmx") << edit(tmx.str());
}

std::string withLogic(std::string tmx,
                      const std::string& onTouch = "if key\nsay Hi | Bye\nclear key",
                      const std::string& flags = "door key=1",
                      const std::string& trigger = R"(x="32" y="48" width="32" height="16")") {
  tmx = replaced(tmx, "  <property name=\"song\"",
                 "  <property name=\"flags\" value=\"" + flags +
                     "\"/>\n  <property name=\"counters\" value=\"coins=2\"/>\n"
                     "  <property name=\"songs\" value=\"cave=cave.song\"/>\n"
                     "  <property name=\"on-start\">set door\nsong cave\nsong world</property>\n"
                     "  <property name=\"song\"");
  tmx = replaced(tmx, "    <property name=\"speech\" value=\"Gandalf\"/>",
                 "    <property name=\"speech\" value=\"Gandalf\"/>\n"
                 "    <property name=\"on-touch\">" +
                     onTouch + "</property>");
  return replaced(tmx, "</map>",
                  " <objectgroup id=\"9\" name=\"triggers\">\n  <object id=\"7\" " + trigger +
                      ">\n   <properties>\n    <property name=\"on-enter\">end The end</property>\n"
                      "   </properties>\n  </object>\n </objectgroup>\n</map>");
}

TEST(TiledEvents, TheMapsLogicPacksIntoAVersion2World) {
  TempDir dir;
  writeSources(dir.path(), [](const std::string& t) { return withLogic(t); });
  const auto packed = tool({"pack-world", (dir.path() / "world.tmx").string(), "-o",
                            (dir.path() / "WORLD.DAT").string()});
  ASSERT_EQ(packed.code, 0) << packed.err;
  const driver::WorldFile w =
      driver::parseWorldFile(authoring::readFileBytes(dir.path() / "WORLD.DAT"));
  EXPECT_EQ(w.version, driver::worldLogicVersion);
  const driver::WorldLogic& l = w.logic;
  EXPECT_EQ(l.flags, (std::vector<driver::WorldVariable>{{"door", 0}, {"key", 1}}));
  EXPECT_EQ(l.counters, (std::vector<driver::WorldVariable>{{"coins", 2}}));
  using driver::ActionKind;
  ASSERT_EQ(l.events.size(), 3u);
  EXPECT_EQ(l.events[0].trigger.kind, driver::TriggerKind::start);
  EXPECT_EQ(l.events[0].actions,
            (std::vector<driver::Action>{{.kind = ActionKind::setFlag, .variable = 0},
                                         {.kind = ActionKind::playSong, .amount = 1},
                                         {.kind = ActionKind::playSong, .amount = 0}}));
  // The extra song is the song file's, the same as the world's own here.
  EXPECT_EQ(l.songs, (std::vector<driver::WorldSong>{w.channels}));
  EXPECT_EQ(l.events[1].trigger, (driver::Trigger{.kind = driver::TriggerKind::touch, .actor = 2}));
  EXPECT_EQ(l.events[1].condition,
            (driver::Condition{{.op = driver::ConditionOp::equal, .variable = 1, .value = 1}}));
  EXPECT_EQ(l.events[1].actions, (std::vector<driver::Action>{
                                     {.kind = ActionKind::say, .actor = 2, .lines = {"Hi", "Bye"}},
                                     {.kind = ActionKind::clearFlag, .variable = 1}}));
  EXPECT_EQ(
      l.events[2].trigger,
      (driver::Trigger{
          .kind = driver::TriggerKind::enterCells, .col0 = 2, .row0 = 3, .col1 = 3, .row1 = 3}));
  EXPECT_EQ(l.events[2].actions,
            (std::vector<driver::Action>{{.kind = ActionKind::endGame, .lines = {"The end"}}}));
  // Unpacking says what it cannot write back yet.
  const auto unpacked =
      tool({"unpack-level", (fs::path(TARNBEL_DATA_DIR) / "EDITOR.DAT").string(),
            (dir.path() / "WORLD.DAT").string(), "-o", (dir.path() / "back").string()});
  EXPECT_EQ(unpacked.code, 0) << unpacked.err;
  EXPECT_NE(unpacked.err.find("events (3 events) are not written back"), std::string::npos)
      << unpacked.err;
}

TEST(TiledEvents, FaultsAreNamedAtTheMapsLineAndTheTextsLineAndColumn) {
  struct Case {
    const char* name;
    std::function<std::string(std::string)> edit;
    const char* says;
  };
  const Case cases[] = {
      {"an unknown flag", [](const std::string& t) { return withLogic(t, "if key\nset lamp"); },
       "object 2's on-touch, line 2, column 5: there is no flag named 'lamp'"},
      {"an unknown song", [](const std::string& t) { return withLogic(t, "song hall"); },
       "line 1, column 6: there is no song named 'hall'"},
      {"an unknown action", [](const std::string& t) { return withLogic(t, "jump"); },
       "line 1, column 1: 'jump' is no action"},
      {"a flag starting at 2",
       [](const std::string& t) { return withLogic(t, "set key", "door=2"); },
       "the map's flags property: \"door=2\": the start is 0 to 1"},
      {"a flag named twice",
       [](const std::string& t) { return withLogic(t, "set key", "key door key"); },
       "\"key\": the name is given twice"},
      {"a trigger off the map",
       [](const std::string& t) {
         return withLogic(t, "set key", "door key", R"(x="-16" y="48" width="32" height="16")");
       },
       "trigger 7 is no rectangle of cells inside the map"},
      {"a trigger that is a point",
       [](const std::string& t) { return withLogic(t, "set key", "door key", R"(x="16" y="48")"); },
       "trigger 7 is no rectangle of cells inside the map"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writeSources(dir.path(), c.edit);
    const auto packed = tool({"pack-world", (dir.path() / "world.tmx").string(), "-o",
                              (dir.path() / "WORLD.DAT").string()});
    EXPECT_NE(packed.code, 0);
    EXPECT_NE(packed.err.find(c.says), std::string::npos) << packed.err;
    EXPECT_FALSE(fs::exists(dir.path() / "WORLD.DAT"));
  }
}

}  // namespace
