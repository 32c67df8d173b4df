// World validation: each kind of fault is reported once, with its cell and room.
#include "authoring/world_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// These tests build a map of 260 by 220 cells in memory, damage it in one chosen way and compare
// the checker's report with the exact text expected. validWorld supplies the sound map that most
// of them start from, so a fault in a report comes from the damage alone. checkWorld takes bare
// tile numbers, checkMap a Tiled map with its GIDs and firstgid, and checkLevel a finished level
// with its palette. The expected texts are literals, so rewording a message in the checker means
// changing it here too.
constexpr int W = 260, H = 220;

// Every room walled, with a one-cell opening in the middle of each inner edge: a valid world.
std::vector<uint32_t> validWorld() {
  // Tile 1 is the floor filling the map, 20 the wall and 3 the floor of the openings. The map
  // holds 20 by 20 rooms of 13 by 11 cells.
  std::vector<uint32_t> t(W * H, 1);
  auto set = [&](int c, int r, uint32_t v) { t[static_cast<std::size_t>(r) * W + c] = v; };
  for (int rr = 0; rr < H; rr += 11)
    for (int rc = 0; rc < W; rc += 13) {
      // Walls go down before the openings, which overwrite them; in the other order the walls
      // would close them again.
      for (int c = 0; c < 13; ++c) set(rc + c, rr, 20), set(rc + c, rr + 10, 20);
      for (int r = 0; r < 11; ++r) set(rc, rr + r, 20), set(rc + 12, rr + r, 20);
      // An opening takes two cells, one from each room at the edge: the room at column 0 opens
      // (12, 5) and the room at column 13 opens (13, 5). The conditions leave the map's outer
      // border walled.
      if (rc > 0) set(rc, rr + 5, 3);
      if (rc < W - 13) set(rc + 12, rr + 5, 3);
      if (rr > 0) set(rc + 6, rr, 3);
      if (rr < H - 11) set(rc + 6, rr + 10, 3);
    }
  return t;
}

TEST(CheckWorld, AValidWorldHasNoFault) {
  std::vector<uint32_t> m = validWorld();
  // Only the lower half of a box collides: a wall in the cell above the scripted character's
  // lower half is no fault.
  m[1 * W + 18] = 50;
  const std::vector<std::string> faults = authoring::checkWorld(m, W, H).texts();
  // The streamed message is evaluated only when the expectation fails, so front() is not called on
  // an empty list.
  EXPECT_TRUE(faults.empty()) << faults.front();
}

TEST(CheckWorld, EachFaultIsReportedWithItsCoordinates) {
  using Map = std::vector<uint32_t>;
  // Returns a reference, so that a case can assign through it and chain two cells in one
  // statement.
  auto at = [](Map& m, int c, int r) -> uint32_t& {
    return m[static_cast<std::size_t>(r) * W + c];
  };
  struct Case {
    const char* name;
    std::function<void(Map&)> breakIt;
    std::string fault;
  };
  // Cell (100, 100) shows how a text's numbers arise: 100 / 13 gives room column 7 starting at 91,
  // so column 9 within the room; 100 / 11 gives room row 9 starting at 99, so row 1. Each case is
  // picked to cause a single fault.
  const Case cases[] = {
      {"tile number 0", [&](Map& m) { at(m, 20, 5) = 0; },
       "cell (20, 5), (7, 5) in room (1, 0) at cell (13, 0): tile number 0 is outside 1 to 143"},
      {"tile number over 143", [&](Map& m) { at(m, 100, 100) = 200; },
       "cell (100, 100), (9, 1) in room (7, 9) at cell (91, 99): tile number 200 is outside 1 to "
       "143"},
      {"floor on the map's edge", [&](Map& m) { at(m, 0, 50) = 1; },
       "cell (0, 50), (0, 6) in room (0, 4) at cell (0, 44): on the map's edge but not a wall "
       "(tile 1)"},
      {"floor on the bottom edge", [&](Map& m) { at(m, 259, 219) = 9; },
       "cell (259, 219), (12, 10) in room (19, 19) at cell (247, 209): on the map's edge but not a "
       "wall (tile 9)"},
      {"opening on one side of a vertical edge", [&](Map& m) { at(m, 25, 3) = 2; },
       "row 3 across the edge between room (1, 0) at cell (13, 0) and room (2, 0) at cell (26, 0): "
       "cell (25, 3) is floor but "
       "cell (26, 3) is wall; open (26, 3) or close (25, 3)"},
      {"opening on one side of a horizontal edge", [&](Map& m) { at(m, 30, 11) = 2; },
       "column 30 across the edge between room (2, 0) at cell (26, 0) and room (2, 1) at cell (26, "
       "11): cell (30, 10) is wall "
       "but cell (30, 11) is floor; open (30, 10) or close (30, 11)"},
      {"a room sealed off",
       [&](Map& m) {
         // Both cells of each opening are closed. Closing one alone would leave floor facing wall
         // across the edge, which is a fault of another kind.
         at(m, 130, 115) = at(m, 129, 115) = 30;  // west opening, both sides
         at(m, 142, 115) = at(m, 143, 115) = 30;  // east
         at(m, 136, 110) = at(m, 136, 109) = 30;  // north
         at(m, 136, 120) = at(m, 136, 121) = 30;  // south
       },
       "room (10, 10) at cell (130, 110): cannot be reached on foot from the hero's start in room "
       "(1, 0) at cell (13, 0)"},
      {"an actor starting on a wall", [&](Map& m) { at(m, 18, 2) = 50; },
       "the scripted character starts at (80, 32) in room (1, 0) at cell (13, 0) on a wall: cell "
       "(18, 2)"},
      {"the wall follower on a wall", [&](Map& m) { at(m, 1, 1) = 50; },
       "the wall follower starts at (16, 16) in room (0, 0) at cell (0, 0) on a wall: cell (1, 1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh world for each case, so that damage does not carry over to the next.
    Map m = validWorld();
    c.breakIt(m);
    const authoring::CheckReport report = authoring::checkWorld(m, W, H);
    EXPECT_EQ(report.faultCount(), 1);
    const std::vector<std::string> faults = report.texts();
    // Stops the test before faults[0] is read from an empty list; this also skips the remaining
    // cases.
    ASSERT_EQ(faults.size(), 1u) << (faults.empty() ? "" : faults[0] + " / " + faults.back());
    EXPECT_EQ(faults[0], c.fault);
  }
}

TEST(CheckWorld, ManyFaultsOfAKindAreCountedInFullButShownShort) {
  // A whole row of rooms' floor turned to 0: far more faults than are shown.
  std::vector<uint32_t> m = validWorld();
  // Columns 1 to 258 become 0, which makes 258 faults. With 238 reported as not shown, the printed
  // text below also fixes the number shown per kind at 20.
  for (int c = 1; c < W - 1; ++c) m[static_cast<std::size_t>(55) * W + c] = 0;
  const authoring::CheckReport report = authoring::checkWorld(m, W, H);
  ASSERT_FALSE(report.kinds().empty());
  const auto& kind = report.kinds().front();
  EXPECT_EQ(kind.kind, authoring::FaultKind::tileOutOfRange);
  // The count covers all the faults, while the shown list stops at the limit.
  EXPECT_EQ(kind.count, W - 2);
  EXPECT_EQ(kind.shown.size(), static_cast<std::size_t>(authoring::CheckReport::shownPerKind));
  std::ostringstream printed;
  report.print("w.tmx", printed);
  EXPECT_NE(printed.str().find("w.tmx: ... and 238 more of the same kind (258 in all)\n"),
            std::string::npos)
      << printed.str();
  EXPECT_NE(printed.str().find("w.tmx: hint: give each of these cells a tile of the 143-tile set"),
            std::string::npos);
}

TEST(CheckWorld, AMapWithNoTileInRangeIsOneFault) {
  // All 57,200 cells are out of range, yet the report must hold one summary, giving the lowest and
  // highest number found, and no faults of single cells or edges.
  const authoring::CheckReport report =
      authoring::checkWorld(std::vector<uint32_t>(W * H, 0), W, H);
  EXPECT_EQ(report.faultCount(), 1);
  ASSERT_EQ(report.texts().size(), 1u);
  EXPECT_EQ(report.texts()[0],
            "every cell's tile number is outside 1 to 143 (they run from 0 to 0)");
}

TEST(CheckMap, AWrongFirstGidIsTheOneFault) {
  // The valid world's tile numbers as GIDs under `offset`, read with firstgid `firstGid`, as
  // readTmx gives them: GID - firstgid + 1, and 0 below firstgid.
  auto mapOf = [](uint32_t offset, int firstGid) {
    authoring::TiledMap m;
    m.width = W, m.height = H, m.firstGid = firstGid;
    for (uint32_t t : validWorld()) {
      // The valid world uses tiles 1 to 20, so an offset of 143 gives GIDs 144 to 163, the numbers
      // just after a first set of 143 tiles.
      const uint32_t gid = t + offset;
      m.gids.push_back(gid);
      // With firstgid 144, GID 163 becomes tile 20. With firstgid 2, GID 1 becomes 0 and GID 20
      // becomes 19. The comparison comes first because the subtraction is unsigned and a GID well
      // below firstgid would wrap to a huge number.
      m.tiles.push_back(gid < static_cast<uint32_t>(firstGid) ? 0 : gid - firstGid + 1);
    }
    return m;
  };
  struct Case {
    const char* name;
    authoring::TiledMap map;
    std::string fault;  // "" for none
  };
  const Case cases[] = {
      {"GIDs of firstgid 1 read with 2", mapOf(0, 2),
       "the map's tileset has firstgid 2, so cells fall outside 1 to 143 (GID g is tile g - 1); "
       "the layer's GIDs run from 1 to 20, every one a tile with firstgid 1"},
      {"GIDs of a second tileset read with 1", mapOf(143, 1),
       "the map's tileset has firstgid 1, so cells fall outside 1 to 143 (GID g is tile g); the "
       "layer's GIDs run from 144 to 163, every one a tile with firstgid 144"},
      {"a second tileset named as such", mapOf(143, 144), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const authoring::CheckReport report = authoring::checkMap(c.map);
    // An empty text marks the case that must pass: offset and firstgid agree, so the tiles come
    // back as 1 to 20.
    if (c.fault.empty()) {
      EXPECT_TRUE(report.ok()) << report.texts().front();
      continue;
    }
    EXPECT_EQ(report.faultCount(), 1);
    ASSERT_EQ(report.texts().size(), 1u);
    EXPECT_EQ(report.texts()[0], c.fault);
  }
  // A few stray GIDs with the right firstgid are faults of their own cells, not the firstgid.
  authoring::TiledMap stray = mapOf(0, 1);
  // Both arrays are changed together because under firstgid 1 a GID equals its tile number. The
  // other cells stay in range, so the report must name this cell and not blame the firstgid.
  stray.gids[20 * W + 20] = stray.tiles[20 * W + 20] = 150;
  const authoring::CheckReport report = authoring::checkMap(stray);
  ASSERT_EQ(report.texts().size(), 1u);
  EXPECT_EQ(
      report.texts()[0],
      "cell (20, 20), (7, 9) in room (1, 1) at cell (13, 11): tile number 150 is outside 1 to 143");
}

TEST(CheckWorld, WrongSizeIsTheOneFault) {
  // The vector holds exactly 10 x 10 cells, all with tile 10, which is in range, so the size is
  // the only thing to report.
  const std::vector<std::string> faults =
      authoring::checkWorld(std::vector<uint32_t>(100, 10), 10, 10).texts();
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(faults[0], "the map is 10 x 10 cells, needs 260 x 220");
}

TEST(CheckLevel, PaletteValuesOver63AreFaults) {
  authoring::LevelData level;
  const std::vector<uint32_t> world = validWorld();
  // The narrowing to a byte loses nothing, as the valid world's largest tile number is 20.
  for (std::size_t i = 0; i < world.size(); ++i) level.map[i] = static_cast<uint8_t>(world[i]);
  // Checked before the palette is touched, to prove that the fault found afterwards comes from the
  // one changed value.
  EXPECT_TRUE(authoring::checkLevel(level).ok());
  // A palette entry has three values, so index 23 is the last value of entry 7. 64 is the smallest
  // number over the limit.
  level.palette[3 * 7 + 2] = 64;
  const std::vector<std::string> faults = authoring::checkLevel(level).texts();
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(faults[0], "palette entry 7: value 64 is over 63, the largest DAC value");
}

}  // namespace
