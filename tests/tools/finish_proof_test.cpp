// check on a world with an ending: the walkthrough --proof prints for one that can be won, and
// the one fault of one that cannot, in its map and in the world file packed from it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/test_level.h"
#include "tools/tool_run.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;
using testing_support::tool;

// The demo's sources in `dir`, the scripted character giving the key when touched and the
// trigger over `cells` (Tiled's pixels) ending the game once the key is had.
fs::path writeQuest(const fs::path& dir, const std::string& cells) {
  const fs::path assets = TARNBEL_ASSETS_DIR;
  for (const char* name : {"tiles.tsx", "tiles.png", "world.song", "sprites.png"})
    fs::copy_file(assets / name, dir / name);
  std::ifstream in(assets / "world.tmx");
  std::stringstream read;
  read << in.rdbuf();
  std::string tmx = read.str();
  // ASSERT_NE needs a function that returns nothing, hence the lambda. On a missing text it leaves
  // the lambda alone and skips that edit; writeQuest still goes on, writes the map and returns its
  // path.
  auto replace = [&](const std::string& what, const std::string& with) {
    const size_t at = tmx.find(what);
    ASSERT_NE(at, std::string::npos) << what;
    tmx.replace(at, what.size(), with);
  };
  replace("  <property name=\"song\"",
          "  <property name=\"flags\" value=\"key\"/>\n  <property name=\"song\"");
  replace("    <property name=\"speech\" value=\"Gandalf\"/>",
          "    <property name=\"speech\" value=\"Gandalf\"/>\n"
          "    <property name=\"on-touch\">set key</property>");
  // `cells` goes in as the object's attributes. The event stands as element text over two lines:
  // the first makes it depend on the flag, the second ends the game with the rest of its line as
  // the message.
  replace("</map>", " <objectgroup id=\"9\" name=\"triggers\">\n  <object id=\"7\" " + cells +
                        ">\n   <properties>\n    <property name=\"on-enter\">if key\nend Well "
                        "done</property>\n   </properties>\n  </object>\n </objectgroup>\n</map>");
  // The temporary stream is closed at the end of this statement, so the file is complete before a
  // tool run opens it.
  std::ofstream(dir / "world.tmx") << tmx;
  return dir / "world.tmx";
}

TEST(FinishProof, AWorldThatCanBeWonPassesAndProofPrintsItsWalkthrough) {
  TempDir dir;
  // In cells of 16 pixels this is 256 / 16 = 16 across and 48 / 16 = 3 down, the cell (16, 3) of
  // the second step below. Rooms are 13 cells wide, so column 16 falls in the room that starts at
  // 13.
  const fs::path map = writeQuest(dir.path(), R"(x="256" y="48" width="16" height="16")");
  const auto r = tool({"check", map.string(), "--proof"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string m = map.string();
  EXPECT_NE(r.out.find(m + ": ok (world map)\n" + m + ": a walkthrough to the ending, 2 steps ("),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find(m +
                       ":   1. touch actor 2 \"the scripted character\" (it starts in room "
                       "(1, 0) at cell (13, 0)): event 1 (key on)\n" +
                       m +
                       ":   2. walk onto cell (16, 3) in room (1, 0) at cell (13, 0): event 2 "
                       "(the game ends (\"Well done\"))\n"),
            std::string::npos)
      << r.out;
  // Without --proof, only the verdict.
  const auto plain = tool({"check", map.string()});
  EXPECT_EQ(plain.code, 0);
  EXPECT_EQ(plain.out, m + ": ok (world map)\n");
}

TEST(FinishProof, AWorldThatCannotBeWonIsOneFaultInItsMapAndItsWorldFile) {
  TempDir dir;
  // The ending's trigger lies on the map's outer wall.
  const fs::path map = writeQuest(dir.path(), R"(x="0" y="0" width="16" height="16")");
  // Held without the file's name, because the same words are expected twice, once for the map and
  // once for the packed world file. Cell (0, 0) comes from the trigger's x and y of 0.
  const std::string fault =
      ": no ending can be reached: the ending's event 2 (entering cell (0, 0)), which never "
      "runs: no way leads there: its cells are walled off from every place the hero can get, "
      "even with every wall the events take down taken down\n";
  const auto r = tool({"check", map.string(), "--proof"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, map.string() + ": 1 fault\n");
  EXPECT_NE(r.err.find(map.string() + fault), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(map.string() + ": hint: make the goal named last reachable"),
            std::string::npos);

  const fs::path level = dir.path() / "EDITOR.DAT", world = dir.path() / "WORLD.DAT";
  ASSERT_EQ(tool({"pack-level", map.string(), "-o", level.string()}).code, 0);
  // The world is packed with --force in spite of the fault found above, so that check has a file
  // to find it in again.
  const auto packed = tool({"pack-world", map.string(), "-o", world.string(), "--force"});
  ASSERT_EQ(packed.code, 0) << packed.err;
  const auto file = tool({"check", world.string()});
  EXPECT_EQ(file.code, 1);
  EXPECT_NE(file.err.find(world.string() + fault), std::string::npos) << file.err;
}

namespace quest {

// The third world's sources in `dir`, its map changed by `edits` (each text, found once, and
// what takes its place).
fs::path write(const fs::path& dir, const std::vector<std::pair<std::string, std::string>>& edits) {
  const fs::path from = fs::path(TARNBEL_ASSETS_DIR) / "worlds" / "quest";
  // Copies the unchanged world.tmx too; the edited text overwrites it at the end.
  for (const fs::directory_entry& e : fs::directory_iterator(from))
    fs::copy_file(e.path(), dir / e.path().filename());
  std::ifstream in(from / "world.tmx");
  std::stringstream read;
  read << in.rdbuf();
  std::string tmx = read.str();
  // Edits run in order, each on the result of those before it. The checks are EXPECT because this
  // function returns a path, which ASSERT does not allow; a text not found is reported and the
  // rest goes on.
  for (const auto& [what, with] : edits) {
    const size_t at = tmx.find(what);
    EXPECT_NE(at, std::string::npos) << what;
    // A text that occurs twice would leave it unclear which place was meant. For a missing text
    // npos + 1 wraps round to 0, the search again finds nothing, and so this check adds no second
    // failure.
    EXPECT_EQ(tmx.find(what, at + 1), std::string::npos) << what << " is there twice";
    if (at != std::string::npos) tmx.replace(at, what.size(), with);
  }
  std::ofstream(dir / "world.tmx") << tmx;
  return dir / "world.tmx";
}

}  // namespace quest

TEST(FinishProof, TheQuestPassesWithItsWalkthrough) {
  TempDir dir;
  const fs::path map = quest::write(dir.path(), {});
  const auto r = tool({"check", map.string(), "--proof"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string m = map.string();
  // Lines are matched one by one, not as a block: step 1 is left out, and texts ending in a comma
  // leave the rest of their line open.
  for (const std::string step :
       {"a walkthrough to the ending, 6 steps (",
        "  2. touch actor 3 \"key\" (it starts in room (2, 0) at cell (26, 0)): event 4 (actor 3 "
        "\"key\" leaves, key on, ",
        "  3. walk onto cell (21, 13) in room (1, 1) at cell (13, 11): event 7 (cell (21, 14) "
        "becomes floor (tile 9), open on, ",
        "  4. touch actor 4 \"clapper\" (it starts in room (1, 1) at cell (13, 11)): event 5 "
        "(actor 4 \"clapper\" leaves, clapper on, ",
        "  5. walk into the cells (17, 4) to (21, 6) in room (1, 0) at cell (13, 0): event 10 "
        "(mended on, cell (19, 3) becomes floor (tile 4), ",
        "  6. walk onto cell (19, 3) in room (1, 0) at cell (13, 0): event 11 (the game ends "
        "(\"The bell rings out again | over the hollow. | Thank you for playing!\"))\n"})
    EXPECT_NE(r.out.find(m + ": " + step), std::string::npos) << step << "\n" << r.out;
}

// The quest broken one way at a time: each is one fault, the chain that breaks, whole. A flag
// that no action sets is told by the logic's own check, and then the search is not made.
TEST(FinishProof, EachBrokenQuestIsOneFaultOfItsOwn) {
  // The first links of every chain: the chapel's door opens only for the clapper.
  const std::string toTheClapper =
      "the ending's event 11 (entering cell (19, 3)), which never runs: the way to it leads "
      "through cell (19, 3) in room (1, 0) at cell (13, 0), a wall opened only by event 10 "
      "(entering the cells (17, 4) to (21, 6)), which never runs: it needs the flag clapper on, "
      "set only by event 5 (touching actor 4 \"clapper\"), which never runs: ";
  // Breaks off inside the cell's brackets, because the rows differ there: the gate's event lies at
  // 21, 13 in two of them and at 19, 14 in the last.
  const std::string throughTheGate =
      "the way to it leads through cell (21, 14) in room (1, 1) at cell (13, 11), a wall opened "
      "only by event 7 (entering cell (";
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> edits;
    // Empty in a row whose fault is in `other`; the loop picks whichever applies.
    std::string fault;       // the finish check's chain
    std::string other = "";  // or the fault of a check made before it, which it waits for
  };
  // Positions in the map are pixels, those in the faults cells of 16. The key moved to x 328, y
  // 248 lies in cell (20, 15), beyond the gate at (21, 14); the gate's trigger moved to x 304, y
  // 224 starts at cell (19, 14). Tile 12 keeps the chapel door a wall where tile 4 made it floor.
  // &#10; is a line break inside an attribute, where XML would turn a bare one into a space.
  const Case cases[] = {
      {"the key behind its own door",
       {{R"(name="key" x="536" y="40")", R"(name="key" x="328" y="248")"}},
       toTheClapper + throughTheGate +
           "21, 13)), which never runs: it needs the flag key on, set only by event 4 (touching "
           "actor 3 \"key\"), which never runs: the way to it leads through the same cell (21, 14) "
           "in room (1, 1) at cell (13, 11): what opens that wall lies behind it"},
      {"a flag never set",
       {{"hide self\nset key\n", "hide self\n"}},
       "",
       "line 278: trigger 5's on-enter, line 1, column 8: flag 'key' is tested here, but no action "
       "sets it, so it keeps its start, 0, in every game (it is tested in 1 more place)"},
      {"a flag set only behind the door it opens",
       {{"hide self\nset key\n", "hide self\n"},
        {"set below\nsong crypt", "set below\nset key\nsong crypt"}},
       toTheClapper + throughTheGate +
           "21, 13)), which never runs: it needs the flag key on, set only by event 9 (entering "
           "the cells (20, 15) to (22, 17)), which never runs: the way to it leads through the "
           "same cell (21, 14) "
           "in room (1, 1) at cell (13, 11): what opens that wall lies behind it"},
      {"the ending walled off",
       {{"cell 19 3 4", "cell 19 3 12"}},
       "the ending's event 11 (entering cell (19, 3)), which never runs: no way leads there: its "
       "cells are walled off from every place the hero can get, even with every wall the events "
       "take down taken down"},
      {"an actor hidden before anyone can touch it",
       {{R"(value="say @sexton Bell-ringer! Over here!")",
         "value=\"say @sexton Bell-ringer! Over here!&#10;hide clapper\""}},
       toTheClapper + "actor 4 \"clapper\" is hidden by event 1 (the start) before the hero can "
                      "get to it, and "
                      "no event shows it again"},
      {"an event no hero can trigger",
       {{R"(name="the crypt gate, opened" x="336" y="208")",
         R"(name="the crypt gate, opened" x="304" y="224")"}},
       toTheClapper + throughTheGate +
           "19, 14)), which never runs: no way leads there: its cells are walled off from every "
           "place the hero can get, even with every wall the events take down taken down"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new folder for each row, since copy_file refuses to overwrite an existing file.
    TempDir dir;
    const fs::path map = quest::write(dir.path(), c.edits);
    const auto r = tool({"check", map.string()});
    EXPECT_EQ(r.code, 1);
    // One fault in all: a single break must not be told a second time by another check.
    EXPECT_EQ(r.out, map.string() + ": 1 fault\n") << r.err;
    const std::string fault = c.other.empty() ? "no ending can be reached: " + c.fault : c.other;
    // The line break makes the match run to the end of the line, so a chain with more links after
    // the expected ones fails.
    EXPECT_NE(r.err.find(map.string() + ": " + fault + "\n"), std::string::npos) << r.err;
  }
}

TEST(FinishProof, AQuestTheHeroCanLoseIsAWarningWithItsSteps) {
  TempDir dir;
  // Leaving the crypt without the clapper shuts its gate for good.
  const fs::path map = quest::write(
      dir.path(), {{"if below\nclear below\nsong world",
                    "if below and not clapper\nclear below\nsong world\ncell 21 14 10"}});
  const auto r = tool({"check", map.string()});
  // Being able to lose is not a fault: the exit code stays 0 and the world is still ok.
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, map.string() + ": ok (world map) with 1 warning\n");
  const std::string warning =
      map.string() + ": warning: the hero can lock himself out of the ending: ";
  const size_t at = r.err.find(warning);
  ASSERT_NE(at, std::string::npos) << r.err;
  // The steps are looked for behind the warning's own text, so nothing printed before it can
  // match. The ASSERT above keeps npos out of this sum.
  const std::string steps = r.err.substr(at + warning.size());
  EXPECT_NE(steps.find("2. touch actor 3 \"key\""), std::string::npos) << steps;
  EXPECT_NE(steps.find("3. walk onto cell (21, 13) in room (1, 1) at cell (13, 11): event 7 (cell "
                       "(21, 14) becomes floor"),
            std::string::npos)
      << steps;
  EXPECT_NE(steps.find("4. walk into the cells (20, 15) to (22, 17) in room (1, 1) at cell (13, "
                       "11): event 9 (below on)"),
            std::string::npos)
      << steps;
  // The edit's "cell 21 14 10" shows up here as the cell turning into wall. The hero stands on the
  // same cell (21, 13) as in step 3, but the flag below, set in step 4, now brings event 8, and
  // without the clapper its new condition holds.
  EXPECT_NE(steps.find("5. walk onto cell (21, 13) in room (1, 1) at cell (13, 11): event 8 (below "
                       "off, cell (21, 14) becomes wall (tile 10)); from there no ending can be "
                       "reached\n"),
            std::string::npos)
      << steps;
}

}  // namespace
