// The route check: every pass of a scripted actor's cycle played on the map, and the pocket
// of a wandering actor.
#include "authoring/actor_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "actors/start_table.h"
#include "assets/render.h"
#include "authoring/asset_files.h"
#include "driver/world_file.h"
#include "graphics/level.h"
#include "image/png.h"
#include "support/test_level.h"
#include "tools/tool_run.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;
using testing_support::tool;
using testing_support::ToolRun;

constexpr int columns = 260, rows = 220;
constexpr uint8_t floorTile = 1, wallTile = 50;

// A map of walls with floor where carved.
struct Map {
  std::vector<uint8_t> cells = std::vector<uint8_t>(columns * rows, wallTile);
  void set(int col, int row, uint8_t tile) {
    cells[static_cast<std::size_t>(row) * columns + col] = tile;
  }
  void carve(int col0, int row0, int col1, int row1) {
    for (int r = row0; r <= row1; ++r)
      for (int c = col0; c <= col1; ++c) set(c, r, floorTile);
  }
};

// Room (13, 0) open inside (columns 14 to 24, rows 1 to 9), a way east along row 5 into room
// (26, 0), a pillar at (21, 7), and a pocket of two cells walled in at (3, 14) and (4, 14).
Map fixtureMap() {
  Map m;
  m.carve(14, 1, 24, 9);
  m.carve(25, 5, 26, 5);
  m.carve(27, 1, 37, 9);
  m.set(21, 7, wallTile);
  m.carve(3, 14, 4, 14);
  return m;
}

// The hero in room (13, 0), then `actor` (an Actor), then the boomerang.
driver::WorldFile worldWith(const std::string& script, int col, int row) {
  const driver::WorldFile builtin = driver::builtinWorld();
  driver::WorldFile w;
  w.actors = {builtin.actors[0], builtin.actors[1], builtin.actors.back()};
  driver::WorldActor& a = w.actors[1];
  a.name = "the walker";
  a.script = script;
  a.roomCol = static_cast<int16_t>(col / 13 * 13);
  a.roomRow = static_cast<int16_t>(row / 11 * 11);
  a.x = static_cast<int16_t>((col - a.roomCol) * 16);
  a.y = static_cast<int16_t>((row - a.roomRow) * 16);
  w.channels = builtin.channels;
  return w;
}

bool holdsAll(const std::string& text, const std::vector<std::string>& parts) {
  for (const std::string& p : parts)
    if (text.find(p) == std::string::npos) return false;
  return true;
}

TEST(RouteCheck, FollowsEveryPassOfTheCycle) {
  struct Case {
    const char* what;
    const char* script;
    int col, row;
    std::vector<std::string> fault;    // the parts of the one fault; empty: none
    std::vector<std::string> warning;  // the parts of the one warning; empty: none
  };
  const Case cases[] = {
      {"a patrol whose last walk runs once a pass drifts out of its room",
       R"("Beep."10-4r"Boop."10-4l)",
       16,
       5,
       {},
       {"actor 2 \"the walker\": does not come back to its start: each pass takes it 4 tiles "
        "right, because its last command, \"4l\" at character 23, walks 1 tile, not 5",
        "end the script with a pause (\"4l1-\")",
        "leaves room (1, 0) at cell (13, 0) for room (2, 0) at cell (26, 0) at script character 12 "
        "(\"r\") in pass 3"}},
      {"a patrol one tile short on its way back meets the pillar in its third pass",
       "3r10-2l10-",
       15,
       7,
       {"actor 2 \"the walker\": its walk runs into a wall at script character 2 (\"r\"), "
        "heading right from cell (20, 7) in room (1, 0) at cell (13, 0): cell (21, 7) is a wall "
        "(frame ",
        ", pass 3)"},
       {"does not come back to its start: each pass takes it 1 tile right, as its walks add up "
        "to 4 right and 3 left"}},
      {"a round trip comes back", "3r10-3l10-", 15, 7, {}, {}},
      {"a round trip that ends on its walk back, with a pause after it", "3d5-3u1-", 16, 2, {}, {}},
      {"a wanderer in a pocket of two cells",
       "",
       3,
       14,
       {},
       {"actor 2 \"the walker\": has no script, so it wanders, but walls close it into 2 cells "
        "from cell (3, 14)"}},
      {"a wanderer in an open room", "", 16, 3, {}, {}},
  };
  const Map map = fixtureMap();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    authoring::CheckReport report;
    authoring::checkWorldActors(worldWith(c.script, c.col, c.row), {}, &map.cells, std::nullopt,
                                report);
    const std::vector<std::string> faults = report.texts();
    if (c.fault.empty()) {
      EXPECT_TRUE(faults.empty()) << faults.front();
    } else {
      ASSERT_EQ(faults.size(), 1u);
      EXPECT_TRUE(holdsAll(faults[0], c.fault)) << faults[0];
    }
    const std::vector<std::string>& warnings = report.warnings();
    if (c.warning.empty()) {
      EXPECT_TRUE(warnings.empty()) << warnings.front();
    } else {
      ASSERT_EQ(warnings.size(), 1u);
      EXPECT_TRUE(holdsAll(warnings[0], c.warning)) << warnings[0];
    }
  }
}

TEST(RouteCheck, ARouteEndsWhereItsPassesComeRound) {
  const Map map = fixtureMap();
  struct Case {
    const char* script;
    int col, row;
    int passes;    // followed before a pass starts as one did before
    int stopPass;  // 0: no wall
  };
  const Case cases[] = {
      // The first pass starts before the first character, the second after the last
      // command's pause has begun: the third is the second's again.
      {"3r10-3l10-", 15, 7, 2, 0},
      {"3r10-2l10-", 15, 7, 3, 3},  // from the third on it stops at the pillar each pass
      {"r", 15, 2, 10, 10},         // nine passes to the room's east wall, the tenth pushes it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const authoring::Route route =
        authoring::followRoute(worldWith(c.script, c.col, c.row).actors[1], map.cells);
    EXPECT_TRUE(route.repeats);
    EXPECT_FALSE(route.exit);
    EXPECT_EQ(route.passes, c.passes);
    EXPECT_EQ(route.stop ? route.stop->pass : 0, c.stopPass);
  }
}

TEST(RouteCheck, APassWalksEachCommandAsTheGameDoes) {
  struct Case {
    const char* script;
    int tilesX, tilesY;
  };
  const Case cases[] = {
      // The demo's script: two tiles right and one down in all.
      {actors::builtinScript, 2, 1},
      {"5r", 1, 0},    // the number and its walk end the script: one tile a pass
      {"5r1-", 6, 0},  // with a pause after it, value + 1
      {"r5-", 1, 0},
      {"4dr", 1, 5},
      {"\"9r\"2l", -1, 0},  // the walk in the text is speech; the 2l ends the script
      {"12u-", 0, -13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const authoring::ScriptDrift d = authoring::scriptDrift(authoring::readScript(c.script));
    EXPECT_EQ(d.tilesX, c.tilesX);
    EXPECT_EQ(d.tilesY, c.tilesY);
  }
}

TEST(RouteCheck, TheDemoAndTheLanternsPassWithNoRouteWarning) {
  const fs::path assetsDir = TARNBEL_ASSETS_DIR;
  for (const fs::path& tmx : {assetsDir / "world.tmx", assetsDir / "worlds/lanterns/world.tmx"}) {
    SCOPED_TRACE(tmx.string());
    const ToolRun r = tool({"check", tmx.string()});
    EXPECT_EQ(r.code, 0) << r.err;
    for (const char* routeWord :
         {"runs into a wall", "does not come back", "leaves room", "walls close it", "its route"})
      EXPECT_EQ(r.err.find(routeWord), std::string::npos) << r.err;
  }
}

TEST(RouteCheck, RenderRoomDrawsTheRoutesOverTheRoom) {
  TempDir dir;
  const auto path = [&](const char* name) { return (dir.path() / name).string(); };
  // The demo's level with a wall across the wizard's first walk right, at cell (21, 2).
  std::vector<uint8_t> level = authoring::readFileBytes(fs::path(TARNBEL_DATA_DIR) / "EDITOR.DAT");
  level[graphics::paletteBytes + graphics::tileSetBytes + 2 * columns + 21] = wallTile;
  authoring::writeFileBytes(dir.path() / "EDITOR.DAT", level);
  ASSERT_EQ(tool({"render-room", path("EDITOR.DAT"), "13", "0", "-o", path("plain.png")}).code, 0);
  const image::IndexedImage plain = image::readPng(path("plain.png"));
  struct Case {
    const char* what;
    bool worldFile;  // a WORLD.DAT beside the level whose wizard's label is colour 14
    uint8_t colour;
  };
  for (const Case& c : {Case{"the built-in world", false, 9}, Case{"the world file", true, 14}}) {
    SCOPED_TRACE(c.what);
    if (c.worldFile) {
      driver::WorldFile w = driver::builtinWorld();
      w.actors[1].speechColor = 14;
      authoring::writeFileBytes(dir.path() / "WORLD.DAT", driver::encodeWorldFile(w));
    }
    const ToolRun r =
        tool({"render-room", path("EDITOR.DAT"), "13", "0", "-o", path("routes.png"), "--routes"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("with the route of actor 2 \"the scripted character\""), std::string::npos)
        << r.out;
    const image::IndexedImage drawn = image::readPng(path("routes.png"));
    ASSERT_EQ(drawn.width, plain.width);
    ASSERT_EQ(drawn.height, plain.height);
    // His start box at (80, 32), his walk right along the middle of his box's lower half, and
    // the cross where the wall stops him, his box at x = 112.
    EXPECT_EQ(drawn.at(80, 32), c.colour);
    EXPECT_EQ(drawn.at(95, 47), c.colour);
    EXPECT_EQ(drawn.at(100, 44), c.colour);
    EXPECT_EQ(drawn.at(120, 44), assets::routeStopColour);
    for (uint32_t y = 0; y < plain.height; ++y)
      for (uint32_t x = 0; x < plain.width; ++x) {
        if (drawn.at(x, y) == plain.at(x, y)) continue;
        ASSERT_TRUE(drawn.at(x, y) == c.colour || drawn.at(x, y) == assets::routeStopColour)
            << "(" << x << ", " << y << ") is " << int{drawn.at(x, y)};
      }
  }
  // A room where no scripted actor starts gets no route, and says so.
  const ToolRun none =
      tool({"render-room", path("EDITOR.DAT"), "0", "0", "-o", path("none.png"), "--routes"});
  ASSERT_EQ(none.code, 0) << none.err;
  EXPECT_NE(none.out.find("with no route: no scripted actor of the world"), std::string::npos)
      << none.out;
}

}  // namespace
