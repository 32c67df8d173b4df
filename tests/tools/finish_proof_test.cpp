// check on a world with an ending: the walkthrough --proof prints for one that can be won, and
// the one fault of one that cannot, in its map and in the world file packed from it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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
  replace("</map>", " <objectgroup id=\"9\" name=\"triggers\">\n  <object id=\"7\" " + cells +
                        ">\n   <properties>\n    <property name=\"on-enter\">if key\nend Well "
                        "done</property>\n   </properties>\n  </object>\n </objectgroup>\n</map>");
  std::ofstream(dir / "world.tmx") << tmx;
  return dir / "world.tmx";
}

TEST(FinishProof, AWorldThatCanBeWonPassesAndProofPrintsItsWalkthrough) {
  TempDir dir;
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
  const auto packed = tool({"pack-world", map.string(), "-o", world.string(), "--force"});
  ASSERT_EQ(packed.code, 0) << packed.err;
  const auto file = tool({"check", world.string()});
  EXPECT_EQ(file.code, 1);
  EXPECT_NE(file.err.find(world.string() + fault), std::string::npos) << file.err;
}

}  // namespace
