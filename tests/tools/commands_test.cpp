// The tarnbel-assets commands: round trips byte for byte, checks, pictures, errors.
#include "assets/commands.h"

#include <gtest/gtest.h>

#include <sstream>

#include "authoring/asset_files.h"
#include "authoring/sprite_codec.h"
#include "authoring/tiled.h"
#include "graphics/builtin_palette.h"
#include "image/png.h"
#include "support/test_level.h"
#include "support/test_png.h"
#include "support/test_sprites.h"
#include "tools/tool_run.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

using testing_support::tool;
using testing_support::ToolRun;

// The tests only read or copy from this directory; what they write goes to the fixture's temporary
// one, so a run leaves the demo's sources as they were.
const fs::path demo = TARNBEL_ASSETS_DIR;

// Googletest builds a new fixture for each test, so each gets its own temporary directory. Names
// such as EDITOR.DAT or x can recur between tests, and no test may count on a file left by
// another.
class AssetCommands : public ::testing::Test {
 protected:
  // Returns a string, not a path, because the results go into the argument lists given to tool().
  std::string path(const std::string& name) const { return (dir.path() / name).string(); }
  std::vector<uint8_t> bytes(const std::string& name) const {
    return authoring::readFileBytes(dir.path() / name);
  }
  TempDir dir;
};

// Compares two packings with each other instead of with a stored file, so the demo can be redrawn
// without touching this test. What it fixes is that unpacking loses nothing that packing needs.
TEST_F(AssetCommands, DemoLevelUnpacksAndPacksToTheSameBytes) {
  const ToolRun packed = tool({"pack-level", (demo / "tiles.tsx").string(),
                               (demo / "world.tmx").string(), "-o", path("a.DAT")});
  ASSERT_EQ(packed.code, 0) << packed.err;
  EXPECT_EQ(packed.err, "") << "the demo packs without a fault or a warning";
  const ToolRun unpacked = tool({"unpack-level", path("a.DAT"), "-o", path("u")});
  ASSERT_EQ(unpacked.code, 0) << unpacked.err;
  // Packs from the unpacked copies under u, not from the demo's sources. Taking the demo again
  // would pass even if unpack-level wrote nonsense.
  ASSERT_EQ(
      tool({"pack-level", path("u/tiles.tsx"), path("u/world.tmx"), "-o", path("b.DAT")}).code, 0);
  EXPECT_EQ(bytes("a.DAT"), bytes("b.DAT"));
  // The map's own tileset and the bare tile sheet serve as well.
  ASSERT_EQ(tool({"pack-level", path("u/world.tmx"), "-o", path("c.DAT")}).code, 0);
  EXPECT_EQ(bytes("a.DAT"), bytes("c.DAT"));
  // With only a picture for the tiles, the palette block has to come out of the PNG too, or d.DAT
  // would differ from a.DAT.
  ASSERT_EQ(
      tool({"pack-level", path("u/tiles.png"), path("u/world.tmx"), "-o", path("d.DAT")}).code, 0);
  EXPECT_EQ(bytes("a.DAT"), bytes("d.DAT"));
  // The demo's palette block is the built-in palette.
  const std::vector<uint8_t> level = bytes("a.DAT");
  // The palette is the first block of a level, so the comparison starts at byte 0. This form of
  // std::equal takes its length from the palette and does not check the end of level, so the level
  // must be at least as long.
  EXPECT_TRUE(
      std::equal(graphics::builtinPalette.begin(), graphics::builtinPalette.end(), level.begin()));
}

TEST_F(AssetCommands, HandMadeLevelRoundTripsPaletteTilesAndMap) {
  testing_support::TestLevel level;  // its own palette, a distinct colour in every tile
  // Values at the limits: 143 is the highest tile number, and (259, 219) is the last cell of the
  // 260 x 220 map, so its byte is the last one of the level proper. A map cut short or shifted by
  // one would show here.
  level.cell(40, 30) = 143;
  level.cell(259, 219) = 99;
  std::vector<uint8_t> original = level.bytes();
  original.push_back(0xEE);  // a trailing byte the game never reads
  testing_support::writeFile(dir.path() / "EDITOR.DAT", original);
  ASSERT_EQ(tool({"unpack-level", path("EDITOR.DAT"), "-o", path("u")}).code, 0);
  ASSERT_EQ(
      tool({"pack-level", path("u/tiles.tsx"), path("u/world.tmx"), "-o", path("again.DAT")}).code,
      0);
  // Packing writes only the palette, tiles and map, so the extra byte is taken off again before
  // comparing.
  original.pop_back();
  EXPECT_EQ(bytes("again.DAT"), original);
}

// Unpacking accepts a faulty level and keeps its values as they are; it is packing that refuses,
// unless forced. That lets a damaged level be opened and repaired.
TEST_F(AssetCommands, ALevelWithFaultsRoundTripsWithForce) {
  testing_support::TestLevel level;
  level.cell(40, 30) = 0;          // no tile
  level.cell(41, 30) = 200;        // past the tile set
  // Three bytes make a colour, so 3 * 7 + 2 = 23 is the last component of colour 7. Adding 64 sets
  // only bit 6, which a six-bit DAC ignores.
  level.palette[3 * 7 + 2] += 64;  // over the DAC's 63; the DAC shows it as before
  level.write(dir.path() / "EDITOR.DAT");
  ASSERT_EQ(tool({"unpack-level", path("EDITOR.DAT"), "-o", path("u")}).code, 0);
  const ToolRun refused = tool({"pack-level", path("u/world.tmx"), "-o", path("again.DAT")});
  EXPECT_EQ(refused.code, 1);
  // One fault for each of the three changes above. A change to the test level that adds a fault of
  // its own would alter this count.
  EXPECT_NE(refused.err.find("not written: 3 faults"), std::string::npos) << refused.err;
  const ToolRun forced =
      tool({"pack-level", path("u/world.tmx"), "-o", path("again.DAT"), "--force"});
  ASSERT_EQ(forced.code, 0) << forced.err;
  // The 0, the 200 and the oversized palette byte must all come back unchanged: --force writes the
  // values as given and does not clamp them.
  EXPECT_EQ(bytes("again.DAT"), level.bytes());
}

TEST_F(AssetCommands, SpriteLibrariesUnpackAndPackToTheSameBytes) {
  // The demo's sheet, and a hand-made library whose sprites use colour 0, with a blank one
  // between others.
  ASSERT_EQ(tool({"pack-sprites", (demo / "sprites.png").string(), "-o", path("demo.DAT")}).code,
            0);
  std::vector<authoring::SpriteCell> cells(3);
  for (auto& c : cells) c.fill(authoring::transparentPixel);
  // Every third pixel gets a colour from 0 to 4: pixels 0, 3, 6, 9, 12 become 0, 3, 1, 4, 2. With
  // colour 0 really drawn, the unpacked sheet cannot use 0 to mean transparent.
  for (int i = 0; i < 256; i += 3) cells[0][static_cast<std::size_t>(i)] = i % 5;
  // Drawing in the third cell keeps the blank second one from being at the end, where packing
  // would drop it.
  cells[2][17] = 200;
  testing_support::writeFile(dir.path() / "hand.DAT", authoring::packSpriteLibrary(cells));
  // Each library gets a directory and a second file named after it: hand.DAT unpacks to
  // hand/sprites.png and packs again to hand2.DAT.
  for (const std::string name : {"demo", "hand"}) {
    SCOPED_TRACE(name);
    const ToolRun unpacked = tool({"unpack-sprites", path(name + ".DAT"), "-o", path(name)});
    ASSERT_EQ(unpacked.code, 0) << unpacked.err;
    ASSERT_EQ(tool({"pack-sprites", path(name + "/sprites.png"), "-o", path(name + "2.DAT")}).code,
              0);
    EXPECT_EQ(bytes(name + ".DAT"), bytes(name + "2.DAT"));
  }
  // The sheet must mark transparency with a colour that no sprite draws, and the lowest free one
  // is taken. Were a drawn colour chosen, its pixels would turn into holes when packed.
  EXPECT_EQ(image::readPng(path("hand/sprites.png")).transparentIndex, 5);  // 0 to 4 are in use
}

// A sheet 16384 pixels high has 1024 rows of cells, and eight columns of those hold 8192 sprites.
// Beyond that the sheet must grow wider, not higher, or the tool could not read back its own
// output.
TEST_F(AssetCommands, LibrariesOfOver8192SpritesUnpackToSheetsThatCanBeRead) {
  // 9000 sprites, nearly all blank so that they fit in 65535 bytes, the last one drawn so that
  // packing keeps them all.
  std::vector<authoring::SpriteCell> cells(9000);
  for (auto& c : cells) c.fill(authoring::transparentPixel);
  // Draws one pixel in every 97th sprite, with place and colour following from its number: sprite
  // 97 has colour 98 at pixel 97, sprite 291 has colour 92 at pixel 35. Sprites put in the wrong
  // order or column would therefore change the packed bytes.
  for (std::size_t n = 0; n < cells.size(); n += 97)
    cells[n][n % 256] = static_cast<int>(n % 200) + 1;
  cells.back()[255] = 3;
  testing_support::writeFile(dir.path() / "many.DAT", authoring::packSpriteLibrary(cells));
  const ToolRun unpacked = tool({"unpack-sprites", path("many.DAT"), "-o", path("many")});
  ASSERT_EQ(unpacked.code, 0) << unpacked.err;
  const image::IndexedImage sheet = image::readPng(path("many/sprites.png"));
  EXPECT_LE(sheet.height, 16384u);
  // Whole cells across times whole cells down: the sheet may have spare cells in its last row but
  // not fewer than the sprites.
  EXPECT_GE(sheet.width / 16 * (sheet.height / 16), 9000u);
  const ToolRun packed = tool({"pack-sprites", path("many/sprites.png"), "-o", path("many2.DAT")});
  ASSERT_EQ(packed.code, 0) << packed.err;
  EXPECT_EQ(bytes("many.DAT"), bytes("many2.DAT"));

  // The most table entries a library can have, all sharing one empty sprite: the sheet is
  // still one that can be read, and packing it says why it cannot be a library.
  const std::size_t entries = 32765;
  std::vector<uint8_t> shared;
  // Each entry is the offset 0xFFFA, low byte first: 65530, the first byte after the table, where
  // the shared sprite's five bytes stand.
  for (std::size_t n = 0; n < entries; ++n) shared.insert(shared.end(), {0xFA, 0xFF});  // 65530
  shared.insert(shared.end(), {0, 0, 0, 0, 0});
  ASSERT_EQ(shared.size(), 65535u);
  testing_support::writeFile(dir.path() / "shared.DAT", shared);
  const ToolRun sharedUnpacked = tool({"unpack-sprites", path("shared.DAT"), "-o", path("shared")});
  ASSERT_EQ(sharedUnpacked.code, 0) << sharedUnpacked.err;
  const image::IndexedImage wide = image::readPng(path("shared/sprites.png"));
  EXPECT_GE(wide.width / 16 * (wide.height / 16), entries);
  const ToolRun refused =
      tool({"pack-sprites", path("shared/sprites.png"), "-o", path("shared2.DAT")});
  EXPECT_EQ(refused.code, 1);
  // Packed without sharing, even an empty sprite costs two bytes of table and five of data, and
  // 65535 / 7 gives 9362. The sheet has 32765 cells, far more.
  EXPECT_NE(refused.err.find("a sprite library holds at most 9362 sprites"), std::string::npos)
      << refused.err;
}

TEST_F(AssetCommands, TheTransparentOptionWinsOverThePngsTransparentEntry) {
  // One cell: colour 0 at pixel 0, colour 5 at pixel 1, colour 7 everywhere else.
  image::IndexedImage sheet;
  sheet.width = sheet.height = 16;
  sheet.palette = image::widenPalette(graphics::builtinPalette.data());
  // Three colours, one for each possible answer: the default 0, the PNG's entry 5 and the option's
  // 7. Whichever is treated as transparent shows in one of the first three pixels.
  sheet.pixels.assign(256, 7);
  sheet.pixels[0] = 0;
  sheet.pixels[1] = 5;
  struct Case {
    const char* name;
    int pngEntry;  // -1: no transparent entry
    std::vector<std::string> option;
    int transparent;
  };
  // In the first case the two sources disagree: 7 must become transparent, and colour 5 must stay
  // a drawn colour although the PNG marks it. The last case falls back to 0.
  const Case cases[] = {
      {"the option over the entry", 5, {"--transparent", "7"}, 7},
      {"the option without an entry", -1, {"--transparent", "5"}, 5},
      {"the entry without the option", 5, {}, 5},
      {"neither", -1, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sheet.transparentIndex = c.pngEntry;
    image::writePng(path("s.png"), sheet);
    std::vector<std::string> args = {"pack-sprites", path("s.png"), "-o", path("S.DAT")};
    args.insert(args.end(), c.option.begin(), c.option.end());
    const ToolRun r = tool(args);
    ASSERT_EQ(r.code, 0) << r.err;
    const authoring::DecodedLibrary library = authoring::decodeSpriteLibrary(bytes("S.DAT"));
    // Must stop the test on failure, since the loop below indexes sprite 0.
    ASSERT_EQ(library.sprites.size(), 1u);
    // Pixels 0, 1 and 2 hold the colours 0, 5 and 7, so each case checks one transparent pixel and
    // two that must keep their colour.
    for (int p : {0, 1, 2}) {
      const int colour = sheet.pixels[static_cast<std::size_t>(p)];
      EXPECT_EQ(library.sprites[0][static_cast<std::size_t>(p)],
                colour == c.transparent ? authoring::transparentPixel : colour)
          << "pixel " << p;
    }
  }
  const ToolRun help = tool({"pack-sprites", "--help"});
  EXPECT_NE(help.out.find("--transparent N, else the PNG's transparent entry, else 0"),
            std::string::npos)
      << help.out;
}

TEST_F(AssetCommands, CheckPassesTheDemoAndReportsEachBrokenFile) {
  // The output names matter: check picks the kind of a file by its name, so these must look like a
  // level file and a sprite library.
  ASSERT_EQ(tool({"pack-level", (demo / "world.tmx").string(), "-o", path("EDITOR.DAT")}).code, 0);
  ASSERT_EQ(
      tool({"pack-sprites", (demo / "sprites.png").string(), "-o", path("SPRITELIB.DAT")}).code, 0);
  const ToolRun good =
      tool({"check", (demo / "world.tmx").string(), path("EDITOR.DAT"), path("SPRITELIB.DAT")});
  EXPECT_EQ(good.code, 0) << good.err;
  EXPECT_EQ(good.err, "");

  // A broken world: one tile out of range and a one-sided opening.
  authoring::TiledMap map = authoring::readTmx(demo / "world.tmx");
  std::vector<uint8_t> cells(map.tiles.begin(), map.tiles.end());
  // Cells are stored row by row, 260 to a row. Column 60 is 4 * 13 + 8 and row 11 is 1 * 11 + 0,
  // hence cell (8, 0) of room (4, 1), whose corner is at (52, 11), as the expected message says.
  cells[11 * 260 + 60] = 0;
  ASSERT_GE(cells[2 * 260 + 13], 10) << "the fixture expects a wall at (13, 2)";
  // Column 12 is the last of room (0, 0) and column 13 the first of room (1, 0). Floor here
  // against the wall asserted above makes an opening that can be seen from one side only.
  cells[2 * 260 + 12] = 1;
  cells[2 * 260 + 11] = 1;
  // The map written below names its tileset as plain tiles.tsx, so the tileset and its picture
  // must lie beside it. Otherwise check would fail on a missing file and not on the cells.
  fs::copy_file(demo / "tiles.tsx", dir.path() / "tiles.tsx");
  fs::copy_file(demo / "tiles.png", dir.path() / "tiles.png");
  authoring::writeTmx(dir.path() / "broken.tmx", cells, 260, 220, "tiles.tsx", "");
  std::vector<uint8_t> level = bytes("EDITOR.DAT");
  level.resize(1000);
  testing_support::writeFile(dir.path() / "EDITOR-short.DAT", level);
  // The first entry is offset 4, low byte first, which is also the length of the file, so sprite 0
  // has no data at all.
  testing_support::writeFile(dir.path() / "SPRITE-bad.DAT", {4, 0, 9, 9});
  testing_support::writeFile(dir.path() / "EDITOR-empty.DAT", {});
  // From here on name and contents disagree: the name makes check expect one kind, and the message
  // must say which kind it found.
  fs::copy_file(demo / "world.tmx", dir.path() / "EDITOR-map.DAT");
  authoring::writeTextFile(dir.path() / "SPRITE-notes.DAT", "sprites to draw:\n hero\n");
  fs::copy_file(demo / "sprites.png", dir.path() / "sheet.tmx");
  // The length is given because the data ends in a zero byte: seven letters and three more bytes
  // make 10. Built from the literal alone, the string would stop before that zero.
  authoring::writeTextFile(dir.path() / "level2.dat", std::string("TBWORLD\x1A\x01\x00", 10));
  struct Case {
    std::string file;
    std::string fault;
  };
  // A file listed twice is checked for two separate messages of the same run: both faults of the
  // broken map, and both the fault and the hint for level2.dat.
  const Case cases[] = {
      {"broken.tmx",
       "broken.tmx: cell (60, 11), (8, 0) in room (4, 1) at cell (52, 11): tile number 0 is "
       "outside 1 to 143"},
      {"broken.tmx",
       "broken.tmx: row 2 across the edge between room (0, 0) at cell (0, 0) and room (1, 0) at "
       "cell (13, 0): cell (12, 2) is "
       "floor but cell (13, 2) "
       "is wall"},
      {"EDITOR-short.DAT",
       "EDITOR-short.DAT: is 1000 bytes, shorter than the 94576 bytes of a level (palette, tiles "
       "and map)\n"},
      {"SPRITE-bad.DAT", "SPRITE-bad.DAT: sprite 0: data runs past the end of the library"},
      {"missing.DAT", "missing.DAT: cannot open the file"},
      // Files that are something else are named for what they are.
      {"EDITOR-empty.DAT", "EDITOR-empty.DAT: is an empty file, not a level file\n"},
      {"EDITOR-map.DAT",
       "EDITOR-map.DAT: is a Tiled map, not a level file; to make a level of it: tarnbel-assets "
       "pack-level WORLD.tmx -o EDITOR.DAT\n"},
      {"SPRITE-notes.DAT", "SPRITE-notes.DAT: is a text file, not a sprite library\n"},
      {"sheet.tmx",
       "sheet.tmx: is a PNG image, not a Tiled world map (a .tmx file saved by Tiled)"},
      // A name that says nothing is read as a sprite library; the hint says how to name it.
      {"level2.dat",
       "level2.dat: is a world file, not a sprite library: it belongs in WORLD.DAT\n"},
      {"level2.dat",
       "level2.dat: hint: check tells a file's kind by its name: give it a world map "
       "(.tmx), a level file (EDITOR.DAT), a sprite library (SPRITELIB.DAT), a "
       "world file (WORLD.DAT) or a song (.song)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // The good level goes first, so exit code 1 also shows that one passing file does not hide a
    // later failure, and that checking goes on to the next file.
    const ToolRun r = tool({"check", path("EDITOR.DAT"), path(c.file)});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(c.fault), std::string::npos) << r.err;
  }
}

// A level beside its world file is judged with that world's actors, not the demo's: The Silent
// Bell's chapel stands where the demo's scripted character would start, no fault of a map whose
// world starts its actors elsewhere, but one of the same map alone. The map's own faults are
// told either way.
TEST_F(AssetCommands, ALevelBesideItsWorldFileIsCheckedWithThatWorldsActors) {
  const fs::path quest = fs::path(TARNBEL_WORLDS_DIR) / "quest";
  fs::copy_file(quest / "EDITOR.DAT", dir.path() / "EDITOR.DAT");
  const std::string onWall =
      "the scripted character starts at (80, 32) in room (1, 0) at cell (13, 0) on a wall";
  // Has to run before the world file is copied in below; with it there, this fault would not
  // appear.
  const ToolRun alone = tool({"check", path("EDITOR.DAT")});
  EXPECT_EQ(alone.code, 1);
  EXPECT_NE(alone.err.find(onWall), std::string::npos) << alone.err;
  // Found whatever the case of its name, as the game finds it.
  fs::copy_file(quest / "WORLD.DAT", dir.path() / "world.dat");
  const ToolRun beside = tool({"check", path("EDITOR.DAT")});
  EXPECT_EQ(beside.code, 0) << beside.err;
  EXPECT_EQ(beside.out, path("EDITOR.DAT") + ": ok (level file)\n");
  // Cell (0, 0), the map's corner, made floor.
  std::vector<uint8_t> level = bytes("EDITOR.DAT");
  // The map is the last 57200 bytes (260 * 220) of the level, so counting back from the end lands
  // on its first cell. This holds only while the file has no trailing bytes.
  level[level.size() - 57200] = 1;
  authoring::writeFileBytes(dir.path() / "EDITOR.DAT", level);
  const ToolRun edged = tool({"check", path("EDITOR.DAT")});
  EXPECT_EQ(edged.code, 1);
  EXPECT_NE(edged.err.find("cell (0, 0)"), std::string::npos) << edged.err;
  // The start on a wall must still be absent. This shows that a faulty map does not make check
  // fall back to the built-in actors.
  EXPECT_EQ(edged.err.find(onWall), std::string::npos) << edged.err;
}

TEST_F(AssetCommands, TheClosingCountIsEveryFaultShownOrNot) {
  // 25 floor cells on the top edge: more than are listed one by one, and one of them faces a
  // wall across a room edge.
  testing_support::TestLevel level = testing_support::TestLevel::walledRooms();
  // Columns 1 to 25 run through room (0, 0) and all of room (1, 0). Columns 12 and 13 are both
  // floor, so that room edge agrees; column 25 faces the wall at 26, which gives the single
  // mismatch.
  for (int c = 1; c <= 25; ++c) level.cell(c, 0) = 1;
  const std::vector<uint8_t> bytes = level.bytes();
  // The map is the tail of the level, 260 * 220 = 57200 bytes, taken out here so that it can be
  // written as a Tiled map.
  const std::vector<uint8_t> cells(bytes.end() - 57200, bytes.end());
  fs::copy_file(demo / "tiles.tsx", dir.path() / "tiles.tsx");
  fs::copy_file(demo / "tiles.png", dir.path() / "tiles.png");
  authoring::writeTmx(dir.path() / "w.tmx", cells, 260, 220, "tiles.tsx", "");
  const ToolRun r = tool({"check", path("w.tmx")});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("w.tmx: ... and 5 more of the same kind (25 in all)\n"), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("w.tmx: row 0 across the edge between room (1, 0) at cell (13, 0) and room "
                       "(2, 0) at cell (26, 0)"),
            std::string::npos)
      << r.err;
  // And the built-in scripted character's walk runs into his walled room's east wall.
  EXPECT_NE(r.err.find("actor 2 \"the scripted character\": its walk runs into a wall"),
            std::string::npos)
      << r.err;
  // 25 cells on the edge, one mismatch between rooms and one blocked walk make 27. The five cells
  // left out of the listing count too. The total goes to standard output, the faults to standard
  // error.
  EXPECT_NE(r.out.find("w.tmx: 27 faults\n"), std::string::npos) << r.out;
}

TEST_F(AssetCommands, PicturesOfTheWorldAndOfARoom) {
  testing_support::TestLevel level;
  // Written as room corner plus place in the room: cell (17, 13) is cell (4, 2) of the room whose
  // corner is (13, 11), the one drawn by render-room below.
  level.cell(13 + 4, 11 + 2) = 77;
  level.write(dir.path() / "EDITOR.DAT");
  ASSERT_EQ(tool({"render-world", path("EDITOR.DAT"), "-o", path("w.png")}).code, 0);
  ASSERT_EQ(tool({"render-room", path("EDITOR.DAT"), "13", "11", "-o", path("r.png")}).code, 0);
  const image::IndexedImage world = image::readPng(path("w.png"));
  const image::IndexedImage room = image::readPng(path("r.png"));
  // Cells are 16 pixels wide and high: 260 * 16 = 4160 by 220 * 16 = 3520 for the world, 13 * 16 =
  // 208 by 11 * 16 = 176 for a room.
  ASSERT_EQ(world.width, 4160u);
  ASSERT_EQ(world.height, 3520u);
  ASSERT_EQ(room.width, 208u);
  ASSERT_EQ(room.height, 176u);
  EXPECT_EQ(world.palette, image::widenPalette(graphics::builtinPalette.data()));
  // The test level's tile t is colour t with 255 - t in its top-left pixel and 0 bottom right.
  const uint32_t wx = 17 * 16, wy = 13 * 16, rx = 4 * 16, ry = 2 * 16;
  EXPECT_EQ(world.at(wx, wy), 255 - 77);
  EXPECT_EQ(world.at(wx + 5, wy + 3), 77);
  EXPECT_EQ(world.at(wx + 15, wy + 15), 0);
  EXPECT_EQ(room.at(rx, ry), 255 - 77);
  EXPECT_EQ(room.at(rx + 5, ry + 3), 77);
  // Three pixels into the next cell, clear of the odd top-left pixel, so floor tile 1 shows its
  // plain colour 1.
  EXPECT_EQ(room.at(rx + 16 + 3, ry), 1);  // the floor beside it
  EXPECT_EQ(world.at(4159, 3519), 0);      // bottom-right pixel of the wall tile 10
}

TEST_F(AssetCommands, ASpriteAsAPictureForAnIcon) {
  testing_support::writeTestSpriteLibrary(dir.path() / "SPRITELIB.DAT");
  ASSERT_EQ(
      tool({"render-sprite", path("SPRITELIB.DAT"), "2", "--scale", "3", "-o", path("i.png")}).code,
      0);
  const image::IndexedImage icon = image::readPng(path("i.png"));
  ASSERT_EQ(icon.width, 48u);
  ASSERT_EQ(icon.height, 48u);
  const testing_support::SpritePicture hero = testing_support::testFigures()[2];
  // An index of -1 would mean a PNG without transparency, and the comparison below would then have
  // nothing to match clear pixels with.
  ASSERT_GE(icon.transparentIndex, 0);
  for (uint32_t y = 0; y < 48; ++y) {
    for (uint32_t x = 0; x < 48; ++x) {
      // Each sprite pixel becomes a 3 x 3 block, so dividing by the scale finds its source: (47,
      // 47) comes from 15 * 16 + 15 = 255, the last pixel.
      const int16_t want = hero[(y / 3) * 16 + x / 3];
      ASSERT_EQ(icon.at(x, y), want == testing_support::clearPixel ? icon.transparentIndex : want)
          << x << ", " << y;
    }
  }
  // A sprite number that the library cannot serve is an error of the input, code 1; a scale of 0
  // is wrong whatever the file holds, so it is a usage error, code 2.
  EXPECT_EQ(tool({"render-sprite", path("SPRITELIB.DAT"), "28", "-o", path("j.png")}).code, 1);
  EXPECT_EQ(
      tool({"render-sprite", path("SPRITELIB.DAT"), "1", "--scale", "0", "-o", path("j.png")}).code,
      2);
}

TEST_F(AssetCommands, CorruptInputsGiveErrorsNamingTheFile) {
  std::vector<uint8_t> png = authoring::readFileBytes(demo / "sprites.png");
  png.resize(png.size() / 2);
  testing_support::writeFile(dir.path() / "half.png", png);
  authoring::writeTextFile(dir.path() / "half.tmx", "<map width=\"260\" height=\"220\"><layer");
  // One byte less than the 94576 of a level, to catch a length check that is off by one.
  testing_support::writeFile(dir.path() / "short.DAT", std::vector<uint8_t>(94575, 1));
  testing_support::writeFile(dir.path() / "junk.DAT", {1, 2, 3, 4, 5, 6, 7});
  testing_support::writeFile(dir.path() / "huge.png",
                             testing_support::pngClaimingSize(16384, 16384));
  // Reaches the oversized picture through a tileset, so the error must name huge.png, the file at
  // fault, and not the huge.tsx given on the command line.
  authoring::writeTextFile(
      dir.path() / "huge.tsx",
      "<tileset tilewidth=\"16\" tileheight=\"16\"><image source=\"huge.png\"/>"
      "</tileset>");
  image::IndexedImage odd;
  // One pixel too wide for a whole cell, while the height is right, so the width alone must be
  // enough to refuse the sheet.
  odd.width = 17, odd.height = 16;
  odd.palette.assign(256, {});
  odd.pixels.assign(17 * 16, 1);
  image::writePng(path("odd.png"), odd);
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const Case cases[] = {
      {{"pack-sprites", path("half.png"), "-o", path("x")}, "half.png: "},
      {{"pack-sprites", path("huge.png"), "-o", path("x")},
       "huge.png: the image is 16384 x 16384 pixels, more than the 2658560 accepted here: a "
       "sprite library holds at most 9362 sprites of 16 x 16"},
      {{"pack-level", path("huge.tsx"), (demo / "world.tmx").string(), "-o", path("x")},
       "huge.png: the image is 16384 x 16384 pixels, more than the 4194304 accepted here"},
      {{"pack-sprites", path("odd.png"), "-o", path("x")},
       "odd.png: a sprite sheet must be a whole number of 16 x 16 cells"},
      {{"pack-level", path("half.png"), path("half.tmx"), "-o", path("x")},
       "half.tmx: not well-formed XML"},
      {{"pack-level", path("nothing.tmx"), "-o", path("x")}, "nothing.tmx: cannot open the file"},
      {{"unpack-level", path("short.DAT"), "-o", path("u")},
       "short.DAT: is 94575 bytes, shorter than the 94576 bytes of a level"},
      {{"unpack-sprites", path("junk.DAT"), "-o", path("u")},
       "junk.DAT: not a valid sprite library"},
      {{"render-world", path("junk.DAT"), "-o", path("x.png")},
       "junk.DAT: is 7 bytes, shorter than"},
      {{"render-room", path("short.DAT"), "0", "0", "-o", path("x.png")},
       "short.DAT: is 94575 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    const ToolRun r = tool(c.args);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
  }
  // Several of the failing commands above had x as their output. None may leave it behind, not
  // even empty or half written.
  EXPECT_FALSE(fs::exists(dir.path() / "x"));
}

TEST_F(AssetCommands, UsageAndHelp) {
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string text;  // in standard output for code 0, in standard error otherwise
  };
  // Code 2 stands for a wrong command line, code 1 in the tests above for bad input. Names such as
  // a.png and E.DAT need not exist, because the arguments are judged before a file is opened.
  const Case cases[] = {
      {{}, 2, "usage: tarnbel-assets COMMAND"},
      {{"--help"}, 0, "render-room EDITOR.DAT COL ROW -o room.png"},
      {{"check", "--help"}, 0, "Exits 1 when anything is wrong"},
      {{"pack-level", "--help"}, 0, "usage: tarnbel-assets pack-level"},
      {{"frobnicate"}, 2, "unknown command \"frobnicate\""},
      {{"pack-sprites", "a.png"}, 2, "-o OUTPUT is missing"},
      {{"pack-sprites", "a.png", "-o"}, 2, "-o needs a value"},
      {{"pack-sprites", "a.png", "-x"}, 2, "unknown option -x"},
      {{"pack-sprites", "a.png", "-o", "b", "--transparent", "300"},
       2,
       "--transparent must be 0 to 255"},
      {{"render-room", "E.DAT", "5", "0", "-o", "r.png"}, 2, "COL a multiple of 13"},
      {{"render-room", "E.DAT", "13", "ten", "-o", "r.png"}, 2, "ROW must be a whole number"},
      // 0.5 is a number, but not one these options take.
      {{"song", "s.song", "--seconds", "0.5"}, 2, "--seconds must be a whole number, not \"0.5\""},
      {{"check"}, 2, "check takes one or more files"},
  };
  for (const Case& c : cases) {
    // The first case has no arguments, and taking element 0 of an empty vector would be undefined
    // behaviour.
    SCOPED_TRACE(c.args.empty() ? "no arguments" : c.args[0]);
    const ToolRun r = tool(c.args);
    EXPECT_EQ(r.code, c.code);
    EXPECT_NE((c.code == 0 ? r.out : r.err).find(c.text), std::string::npos) << r.out << r.err;
  }
}

}  // namespace
