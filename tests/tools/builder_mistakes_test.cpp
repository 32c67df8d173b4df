// The mistakes a world builder makes, each with the message tarnbel-assets now gives for it.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>

#include "assets/commands.h"
#include "authoring/asset_files.h"
#include "authoring/tiled.h"
#include "authoring/world_sources.h"
#include "graphics/builtin_palette.h"
#include "image/png.h"
#include "support/test_level.h"
#include "support/test_png.h"
#include "tools/tool_run.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

using testing_support::tool;
using testing_support::ToolRun;

// The picture as 8-bit RGB, or RGBA with `transparent` at alpha 0, as an image editor saves it.
std::vector<uint8_t> truecolour(const image::IndexedImage& picture, int transparent = -1) {
  // A negative `transparent`, the default, means no index is see-through, and the result has three
  // bytes a pixel. Index 0 is a valid choice, so the test is for 0 and above.
  const int channels = transparent >= 0 ? 4 : 3;
  std::vector<uint8_t> bytes;
  for (uint8_t p : picture.pixels) {
    const image::Rgb c = picture.palette[p];
    bytes.insert(bytes.end(), {c.r, c.g, c.b});
    // The see-through pixels keep their red, green and blue bytes; alpha alone, 0 against 255,
    // tells a reader that they are clear.
    if (channels == 4) bytes.push_back(p == transparent ? 0 : 255);
  }
  return testing_support::truecolourPng(picture.width, picture.height, channels, bytes);
}

// The same picture with its palette in reverse order, as an editor that rebuilds the palette
// saves it: every index changes, no colour does.
image::IndexedImage reordered(image::IndexedImage picture) {
  // The palette must have 256 entries before it is reversed: only then does the colour of index p
  // land at 255 - p, which is where the loop below sends the pixels. A palette of 16 colours
  // reversed by itself would put them at 15 - p.
  picture.palette.resize(256);
  std::reverse(picture.palette.begin(), picture.palette.end());
  for (uint8_t& p : picture.pixels) p = static_cast<uint8_t>(255 - p);
  // The transparent index moves with its colour, so 0 becomes 255. A negative value means there is
  // none and stays as it is.
  if (picture.transparentIndex >= 0) picture.transparentIndex = 255 - picture.transparentIndex;
  return picture;
}

// A world of walled rooms with an opening in the middle of each inner edge, unpacked into
// u/ as a builder starts from it: tiles.png (in the level's own palette, every colour
// distinct), tiles.tsx, world.tmx and palette.txt. Each case breaks a copy of one of them.
class BuilderMistakes : public ::testing::Test {
 protected:
  // Runs before each test of the fixture, on a new object with a directory of its own. The level
  // is written, unpacked by the tool itself into u/, and read back into the members, which the
  // helpers copy from and do not change.
  void SetUp() override {
    testing_support::TestLevel::walledRooms().write(dir.path() / "original.DAT");
    ASSERT_EQ(tool({"unpack-level", path("original.DAT"), "-o", path("u")}).code, 0);
    original = authoring::readFileBytes(dir.path() / "original.DAT");
    tiles = image::readPng(path("u/tiles.png"));
    // The file's raw bytes are kept beside the decoded picture, so the end of the test can tell
    // whether a command has written over its input.
    tilesFile = bytes("u/tiles.png");
    // The cells have to be read before world.tmx is written again below, since the new map is
    // built from them.
    map = authoring::readTmx(dir.path() / "u/world.tmx");
    // The built-in scripted character would walk into the east wall of his walled room: in
    // this world he only pauses, so that each case shows its own mistake alone.
    driver::WorldFile pacing = driver::builtinWorld();
    pacing.actors[1].script = "10-";
    // This call fills `actors`, which writeTmx then needs for the actors layer and the song
    // property, so the two calls can't change places.
    authoring::writeWorldSources(dir.path() / "u", pacing, actors);
    std::vector<uint8_t> cells(map.tiles.begin(), map.tiles.end());
    authoring::writeTmx(dir.path() / "u/world.tmx", cells, 260, 220, "tiles.tsx", "palette.txt",
                        actors);
  }
  std::string path(const std::string& name) const { return (dir.path() / name).string(); }
  std::vector<uint8_t> bytes(const std::string& name) const {
    return authoring::readFileBytes(dir.path() / name);
  }
  // A copy of the world with `change` made to its cells, as u/NAME.
  std::string world(const std::string& name,
                    const std::function<void(std::vector<uint8_t>&)>& change) {
    // The change is made to a copy, so `map` still holds the unbroken world for the next case.
    std::vector<uint8_t> cells(map.tiles.begin(), map.tiles.end());
    change(cells);
    // The tileset and palette are given as relative names, so the map has to be written into u/,
    // where both files lie.
    authoring::writeTmx(dir.path() / "u" / name, cells, 260, 220, "tiles.tsx", "palette.txt",
                        actors);
    return path("u/" + name);
  }
  // The tile sheet with the colour of its first pixel repainted (255, 0, 255), which no
  // other pixel has and the level's palette does not hold.
  image::IndexedImage paintedTiles() const {
    // The colour is changed in the palette and the pixels keep their indices. Pixel (0, 0) shows
    // the new colour because the entry replaced is the one it points to; other pixels would follow
    // if they shared that index.
    image::IndexedImage painted = tiles;
    painted.palette.resize(256);
    painted.palette[tiles.pixels[0]] = {255, 0, 255};
    return painted;
  }
  // A 352 x 416 sheet in the tiles' palette, as NAME: 143 tiles of 32 x 32.
  std::string bigSheet(const std::string& name) {
    image::IndexedImage big;
    // 352 is 11 x 32 and 416 is 13 x 32, which makes 143 tiles of 32 x 32. Cut at 16 x 16 the same
    // sheet gives 22 x 26 = 572 tiles, the number the messages quote.
    big.width = 352, big.height = 416;
    big.palette = tiles.palette;
    // One index fills the whole sheet, since the cases that use it turn on its size and not on its
    // picture.
    big.pixels.assign(352 * 416, 1);
    image::writePng(path(name), big);
    return path(name);
  }
  // The text of u/tiles.tsx with its image renamed `image`.
  std::string tilesetNaming(const std::string& image) const {
    const std::vector<uint8_t> tsx = bytes("u/tiles.tsx");
    std::string text(tsx.begin(), tsx.end());
    // 9 is the length of "tiles.png". If the name were not in the text, find would return npos and
    // replace would throw std::out_of_range. The sizes recorded in the tileset stay those of the
    // 176 x 208 sheet.
    text.replace(text.find("tiles.png"), 9, image);
    return text;
  }
  // A copy of u/world.tmx as u/NAME with each (from, to) of `edits` made to its text once.
  std::string edited(const std::string& name,
                     const std::vector<std::pair<std::string, std::string>>& edits) {
    const std::vector<uint8_t> tmx = bytes("u/world.tmx");
    std::string text(tmx.begin(), tmx.end());
    // Edits are made in order, each to the text the one before has left, and each to the first
    // place that matches. A `from` therefore needs enough text around it to match the intended
    // place first.
    for (const auto& [from, to] : edits) {
      const std::size_t at = text.find(from);
      // A missing `from` is reported as a test failure, and the edit is then skipped. ASSERT_NE
      // can't be used because it returns without a value, and this function returns a string.
      EXPECT_NE(at, std::string::npos) << from;
      if (at != std::string::npos) text.replace(at, from.size(), to);
    }
    authoring::writeTextFile(dir.path() / "u" / name, text);
    return path("u/" + name);
  }
  // The world as u/NAME with the scripted character playing `script`.
  std::string scripted(const std::string& name, const std::string& script) {
    // The script is the one difference from the built-in world. The sources are written into u/
    // again, with the same built-in song that SetUp gave them.
    driver::WorldFile w = driver::builtinWorld();
    w.actors[1].script = script;
    // A local TmxExtras takes the actors of this world, so the member `actors` keeps the pausing
    // character for the cases that follow.
    authoring::TmxExtras extras;
    authoring::writeWorldSources(dir.path() / "u", w, extras);
    std::vector<uint8_t> cells(map.tiles.begin(), map.tiles.end());
    authoring::writeTmx(dir.path() / "u" / name, cells, 260, 220, "tiles.tsx", "palette.txt",
                        extras);
    return path("u/" + name);
  }
  // Runs `check` on a file, keeps the run in `last` for the exit code, and returns standard output
  // followed by standard error, so one search covers both.
  std::string check(const std::string& file) {
    last = tool({"check", file});
    return last.out + last.err;
  }
  // Writes into the top of the temporary directory, not into u/, and returns the full path so that
  // the call can stand directly among a command's arguments.
  std::string file(const std::string& name, const std::vector<uint8_t>& content) {
    testing_support::writeFile(dir.path() / name, content);
    return path(name);
  }
  // Packs into E.DAT, the file that the loop at the end of the test removes before each case and
  // looks at after it. The run is kept in `last`.
  std::string packLevel(const std::string& tileSheet, const std::string& worldFile,
                        std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"pack-level", tileSheet, worldFile, "-o", path("E.DAT")};
    // The extra arguments come after "-o E.DAT", so a case can give a second -o, as the one whose
    // output names an input does.
    args.insert(args.end(), extra.begin(), extra.end());
    last = tool(args);
    return last.out + last.err;
  }

  // Declared first, so it is destroyed last: the directory goes after the other members are gone.
  TempDir dir;
  // The level file as first written; a pack of an unbroken world must give these bytes again.
  std::vector<uint8_t> original;
  image::IndexedImage tiles;
  std::vector<uint8_t> tilesFile;
  authoring::TiledMap map;
  authoring::TmxExtras actors;  // the world's actors layer and song
  // The run whose exit code the loop compares with the case's. A case must set it, itself or
  // through check or packLevel; otherwise the code of an earlier run would be judged.
  ToolRun last;
};

TEST_F(BuilderMistakes, EachGetsAMessageThatSaysWhatAndWhere) {
  // Returns a reference into the vector, so a case can assign to the cell. Column and row count
  // over the whole map from 0: cell (12, 5) is at 5 * 260 + 12 = 1312.
  auto cell = [](std::vector<uint8_t>& m, int c, int r) -> uint8_t& {
    return m[static_cast<std::size_t>(r) * 260 + c];
  };
  // One sheet of 8 sprites, in the built-in palette, for the library cases.
  image::IndexedImage sprites;
  // Eight sprites of 16 x 16 side by side in one row: 8 x 16 = 128.
  sprites.width = 128, sprites.height = 16;
  sprites.palette = image::widenPalette(graphics::builtinPalette.data());
  sprites.transparentIndex = 0;
  // Everything starts transparent, and row 5 then gets a pixel in each third column. x = 0 gets
  // colour 40, x = 105 gets 75, and x = 108 begins again at 40. Each sprite has pixels of its own
  // that way, and the first opaque pixel of the sheet is (0, 5). A colour held twice in the
  // palette could come back under another index when a truecolour sheet is matched, and the byte
  // comparisons would fail.
  sprites.pixels.assign(128 * 16, 0);
  // Colours 40 to 75, none of which the built-in palette holds twice.
  for (uint32_t x = 0; x < 128; x += 3)
    sprites.pixels[5 * 128 + x] = static_cast<uint8_t>(40 + (x / 3) % 36);

  // One row of the table: a closure that makes the mistake and runs the tool, and what must follow
  // from it.
  struct Case {
    const char* mistake;
    std::function<std::string()> run;  // the tool's output, standard output then error
    int code;
    // Pieces that must each occur somewhere in the output; their order is not checked. A message
    // is split where the path of the temporary directory would stand in it, as that differs from
    // run to run.
    std::vector<std::string> messages;
    // Set where E.DAT must equal `original` byte for byte, which shows that the odd input did not
    // change the packed level.
    bool sameBytesAsTheOriginal = false;
    std::vector<std::string> absent = {};  // what the output must not say
  };
  // The closures hold references to the locals above and to the fixture, and they run in table
  // order in one shared directory. A case that moves or adds a file which later cases would notice
  // has to put things back before it returns.
  const Case cases[] = {
      {"the tile sheet saved as RGB",
       [&] { return packLevel(file("rgb.png", truecolour(tiles)), path("u/world.tmx")); },
       0,
       {"E.DAT: level file written",
        // This world's palette is its own, which the game does not show.
        "E.DAT: warning: the level's palette (", "palette.txt) is not the built-in palette"},
       true},
      {"the tile sheet saved with its palette in another order",
       [&] {
         // The indices all differ from those of tiles.png but the colours do not, so the same
         // packed bytes show that the sheet is matched by colour and not by index.
         image::writePng(path("reordered.png"), reordered(tiles));
         return packLevel(path("reordered.png"), path("u/world.tmx"));
       },
       0,
       {"E.DAT: level file written"},
       true},
      {"a colour that is not in the level's palette",
       [&] {
         image::writePng(path("painted.png"), paintedTiles());
         return packLevel(path("painted.png"), path("u/world.tmx"));
       },
       1,
       {"painted.png: 1 colour is not in the level's palette (",
        "palette.txt):\n  pixel (0, 0) is (255, 0, 255) #FF00FF; the nearest entry is ",
        "hint: repaint those pixels in the palette's colours, or pack with --nearest"}},
      {"the same colour found by check on the map",
       [&] {
         // The new sheet is reached through a chain: the map names painted.tsx, and painted.tsx
         // names painted.png. All three go into u/, because the names are relative.
         image::writePng(path("u/painted.png"), paintedTiles());
         authoring::writeTextFile(dir.path() / "u/painted.tsx", tilesetNaming("painted.png"));
         // Writes the map with no cell changed, only to have a copy whose tileset name can be
         // replaced below.
         world("painted.tmx", [](std::vector<uint8_t>&) {});
         const std::vector<uint8_t> tmx = bytes("u/painted.tmx");
         std::string text(tmx.begin(), tmx.end());
         text.replace(text.find("tiles.tsx"), 9, "painted.tsx");
         authoring::writeTextFile(dir.path() / "u/painted.tmx", text);
         last = tool({"check", path("u/painted.tmx")});
         return last.out + last.err;
       },
       1,
       {"painted.tmx: ", "painted.png: 1 colour is not in the level's palette (",
        "palette.txt):\n  pixel (0, 0) is (255, 0, 255) #FF00FF; the nearest entry is ",
        "painted.tmx: hint: repaint the tiles in the palette's colours, or pack with --nearest\n",
        "painted.tmx: 1 fault\n"}},
      {"the same colour packed with --nearest",
       [&] {
         std::vector<uint8_t> rgb;
         for (uint8_t p : tiles.pixels) {
           const image::Rgb c = tiles.palette[p];
           rgb.insert(rgb.end(), {c.r, c.g, c.b});
         }
         // Row 5, column 3 of a sheet 176 pixels wide is pixel 883, whose red byte is at 3 * 883 =
         // 2649. Flipping the top bit moves red by 128, and since one pixel is touched the message
         // must count 1 pixel of 1 colour.
         rgb[3 * (5 * 176 + 3)] ^= 0x80;  // one pixel
         return packLevel(file("one.png", testing_support::truecolourPng(176, 208, 3, rgb)),
                          path("u/world.tmx"), {"--nearest"});
       },
       0,
       {"one.png: 1 pixel of 1 colour not in the level's palette (", " moved to the nearest entry",
        "E.DAT: level file written"}},
      {"a sheet of 32-pixel tiles",
       [&] { return packLevel(bigSheet("big.png"), path("u/world.tmx")); },
       1,
       {"big.png: the sheet is 352 x 416 pixels, 22 x 26 = 572 tiles of 16 x 16; a level's sheet "
        "holds exactly 143 tiles of 16 x 16",
        "It holds 143 tiles of 32 x 32: scale it to 16 x 16 tiles"}},
      {"the tile sheet scaled to 32-pixel tiles under its tileset of 16 x 16",
       [&] {
         // The sheet goes into u/ beside its tileset. The tileset still records 176 x 208, and
         // that disagreement with the 352 x 416 file is what the tool refuses.
         bigSheet("u/big.png");
         authoring::writeTextFile(dir.path() / "u/big.tsx", tilesetNaming("big.png"));
         return packLevel(path("u/big.tsx"), path("u/world.tmx"));
       },
       1,
       {"big.tsx: the tileset was made for a 176 x 208 image, but big.png is 352 x 416: its "
        "tiles would be cut at the wrong places\n  hint: draw the sheet at its tileset's size"}},
      {"a sheet of 32-pixel tiles that its tileset calls 16 x 16, its size not recorded",
       [&] {
         bigSheet("u/big.png");
         // Both records of the sheet's size are cut out of the tileset, so nothing contradicts the
         // larger image. The tool then packs the first 143 of 572 tiles with a warning, where the
         // case before this one ends in a fault.
         std::string text = tilesetNaming("big.png");
         for (const std::string geometry :
              {"tilecount=\"143\" columns=\"11\"", "width=\"176\" height=\"208\""})
           text.erase(text.find(geometry), geometry.size());
         authoring::writeTextFile(dir.path() / "u/big.tsx", text);
         return packLevel(path("u/big.tsx"), path("u/world.tmx"));
       },
       0,
       {"big.png: warning: the tileset holds 572 tiles of 16 x 16; a level takes the first 143 "
        "and drops the rest (if the sheet's tiles are larger, draw them at 16 x 16)\n"}},
      {"a map whose palette file is missing",
       [&] {
         // The palette file is moved away only for this one check and moved back before the
         // closure returns, since the maps of later cases name it too.
         fs::rename(dir.path() / "u/palette.txt", dir.path() / "u/gone.txt");
         last = tool({"check", path("u/world.tmx")});
         fs::rename(dir.path() / "u/gone.txt", dir.path() / "u/palette.txt");
         return last.out + last.err;
       },
       1,
       {"world.tmx: its palette: ", "palette.txt: cannot open the file (no such file)\n",
        "world.tmx: hint: name a palette file as unpack-level writes it", "world.tmx: 1 fault\n"}},
      {"a room that cannot be reached",
       [&] {
         return packLevel(path("u/tiles.png"), world("sealed.tmx", [&](std::vector<uint8_t>& m) {
                            // Room (10, 10) covers columns 130 to 142 and rows 110 to 120, so its
                            // openings are at row 115 and column 136. Each is closed on both sides
                            // of the edge: closing one side alone would add a fault for cells that
                            // disagree, and the case expects exactly 1 fault. Tile 30 is within
                            // the wall tiles, 10 to 143.
                            cell(m, 130, 115) = cell(m, 129, 115) = 30;  // west, both sides
                            cell(m, 142, 115) = cell(m, 143, 115) = 30;  // east
                            cell(m, 136, 110) = cell(m, 136, 109) = 30;  // north
                            cell(m, 136, 120) = cell(m, 136, 121) = 30;  // south
                          }));
       },
       1,
       {"sealed.tmx: room (10, 10) at cell (130, 110): cannot be reached on foot from the hero's "
        "start in room (1, 0) at cell (13, 0)\n",
        "sealed.tmx: hint: open a way into the room",
        "E.DAT: not written: 1 fault in the level (fix them, or pack with --force"}},
      {"a floor cell on the map's edge",
       [&] {
         // Row 50 is row 6 of the room that starts at row 44. The outermost cells have to be
         // walls, and tile 1 is floor.
         return packLevel(path("u/tiles.png"),
                          world("edge.tmx", [&](std::vector<uint8_t>& m) { cell(m, 0, 50) = 1; }));
       },
       1,
       {"edge.tmx: cell (0, 50), (0, 6) in room (0, 4) at cell (0, 44): on the map's edge but not "
        "a wall "
        "(tile 1)\n",
        "edge.tmx: hint: use a wall tile, 10 to 143, for every cell of the map's outermost"}},
      {"an opening on one side of a room edge only",
       [&] {
         return packLevel(path("u/tiles.png"), world("opening.tmx", [&](std::vector<uint8_t>& m) {
                            // Only the west side of the opening is closed; (13, 5) stays floor.
                            // The room can still be entered through its opening at (6, 10), so the
                            // disagreement is the single fault.
                            cell(m, 12, 5) = 20;
                          }));
       },
       1,
       {"opening.tmx: row 5 across the edge between room (0, 0) at cell (0, 0) and room (1, 0) at "
        "cell (13, 0): cell (12, 5) is "
        "wall but cell (13, 5) is floor; open (12, 5) or close (13, 5)\n",
        "opening.tmx: hint: make the cells on both sides of a room edge agree",
        "not written: 1 fault"}},
      {"firstgid 2",
       [&] {
         std::string text;
         const std::vector<uint8_t> tmx = bytes("u/world.tmx");
         text.assign(tmx.begin(), tmx.end());
         // 12 is the length of firstgid="1". The cells keep their GIDs, so with firstgid 2 each
         // would mean a tile one lower, and GID 1 would become tile 0, outside 1 to 143.
         text.replace(text.find("firstgid=\"1\""), 12, "firstgid=\"2\"");
         authoring::writeTextFile(dir.path() / "u/gid.tmx", text);
         return packLevel(path("u/tiles.png"), path("u/gid.tmx"));
       },
       1,
       {"gid.tmx: the map's tileset has firstgid 2, so cells fall outside 1 to 143 (GID g is tile "
        "g - 1); the layer's GIDs run from 1 to 29, every one a tile with firstgid 1\n",
        "gid.tmx: hint: set firstgid on the map's <tileset> to the one named: 1 when the GIDs "
        "are the tile numbers",
        "not written: 1 fault in the level"}},
      {"a PNG given to check as a sprite library",
       [&] {
         // copy_file without options throws if the target exists, so no other case may leave a
         // SPRITELIB.DAT in this directory.
         fs::copy_file(dir.path() / "u/tiles.png", dir.path() / "SPRITELIB.DAT");
         last = tool({"check", path("SPRITELIB.DAT")});
         return last.out + last.err;
       },
       1,
       {"SPRITELIB.DAT: is a PNG image (176 x 208 pixels), not a sprite library; to make a "
        "library of a sprite sheet: tarnbel-assets pack-sprites SHEET.png -o SPRITELIB.DAT\n",
        "SPRITELIB.DAT: 1 fault\n"}},
      {"a library of 8 sprites",
       [&] {
         image::writePng(path("eight.png"), sprites);
         // Packing eight sprites is allowed; the warning about the missing ones is looked for in
         // the output of both runs together, while `last` holds the check.
         ToolRun packed = tool({"pack-sprites", path("eight.png"), "-o", path("SPRITE8.DAT")});
         last = tool({"check", path("SPRITE8.DAT")});
         return packed.out + packed.err + last.out + last.err;
       },
       0,
       {"SPRITE8.DAT: warning: the library holds sprites 0 to 7, but the game draws 1 to 27; "
        "these will not show: 8 to 12 (the hero), 13 to 24 (the scripted character), 25 to 27 "
        "(the boomerang)\n",
        "SPRITE8.DAT: ok (sprite library of 8 sprites) with 1 warning\n"}},
      {"a sprite sheet saved as RGBA",
       [&] {
         image::writePng(path("eight.png"), sprites);
         tool({"pack-sprites", path("eight.png"), "-o", path("indexed.DAT")});
         // Index 0 is written with alpha 0, which must come back as the transparent colour for the
         // library to equal the one packed from the indexed sheet.
         last = tool(
             {"pack-sprites", file("rgba.png", truecolour(sprites, 0)), "-o", path("rgba.DAT")});
         // The case returns its own verdict in place of the tool's output, so a mismatch shows as
         // "differ" in the failure text.
         return std::string(bytes("rgba.DAT") == bytes("indexed.DAT") ? "same bytes" : "differ");
       },
       0,
       {"same bytes"}},
      {"a sprite sheet with its palette in another order",
       [&] {
         image::writePng(path("eight.png"), sprites);
         tool({"pack-sprites", path("eight.png"), "-o", path("indexed.DAT")});
         // Reversing the palette moves the transparent index from 0 to 255 as well, so this also
         // shows that transparency is taken from the sheet and not assumed to be index 0.
         image::writePng(path("reordered.png"), reordered(sprites));
         last = tool({"pack-sprites", path("reordered.png"), "-o", path("reordered.DAT")});
         return std::string(bytes("reordered.DAT") == bytes("indexed.DAT") ? "same bytes"
                                                                           : "differ");
       },
       0,
       {"same bytes"}},
      {"a sprite sheet in the level's own colours, packed with --level and with --palette",
       [&] {
         image::writePng(path("eight.png"), sprites);
         tool({"pack-sprites", path("eight.png"), "-o", path("indexed.DAT")});
         // The pixels keep their indices and only the colours behind them change to the level's.
         // Matched against the level's palette they give the same indices again, and so the same
         // library as the built-in sheet.
         image::IndexedImage own = sprites;
         own.palette = tiles.palette;  // the level's palette
         file("own.png", truecolour(own, 0));
         const ToolRun level = tool({"pack-sprites", path("own.png"), "-o", path("level.DAT"),
                                     "--level", path("original.DAT")});
         // This run's exit code is the one the loop judges. The --level run is judged in the
         // expression below.
         last = tool({"pack-sprites", path("own.png"), "-o", path("palette.DAT"), "--palette",
                      path("u/palette.txt")});
         // With neither option the colours are looked up in the built-in palette and are not
         // found. That run is expected to complain, so its error text is returned for the messages
         // to match.
         const ToolRun builtin = tool({"pack-sprites", path("own.png"), "-o", path("builtin.DAT")});
         return std::string(level.code == 0 && bytes("level.DAT") == bytes("indexed.DAT") &&
                                    bytes("palette.DAT") == bytes("indexed.DAT")
                                ? "same bytes"
                                : "differ") +
                "\n" + builtin.err;
       },
       0,
       {"same bytes\n",
        "own.png: ", " colours are not in the built-in palette:\n  pixel (0, 5) is "}},
      {"a map without its song property, a song file beside it",
       [&] {
         // A directory of its own, so that frost.song is the only song file beside the map.
         fs::create_directories(dir.path() / "s");
         fs::copy_file(dir.path() / "u/world.song", dir.path() / "s/frost.song");
         authoring::TmxExtras noSong = actors;
         // The song property is among the file properties, so clearing them in a copy drops it
         // while the actors layer stays.
         noSong.fileProperties.clear();
         std::vector<uint8_t> cells(map.tiles.begin(), map.tiles.end());
         // The map lies in s/, so its tileset and palette are named by way of ../u.
         authoring::writeTmx(dir.path() / "s/nosong.tmx", cells, 260, 220, "../u/tiles.tsx",
                             "../u/palette.txt", noSong);
         return check(path("s/nosong.tmx"));
       },
       0,
       {"nosong.tmx: warning: the map has no song property, so the game plays the built-in "
        "tune, but frost.song lies beside it: to play it, give the map the file property song = "
        "frost.song\n"}},
      {"a song file beside the map that no map names",
       [&] {
         fs::copy_file(dir.path() / "u/world.song", dir.path() / "u/spare.song");
         std::string said = check(path("u/world.tmx"));
         // Removed at once, because each later check of a map in u/ would otherwise warn of it too
         // and change the number of warnings those cases expect.
         fs::remove(dir.path() / "u/spare.song");
         return said;
       },
       0,
       {"world.tmx: warning: spare.song lies beside the map, but no map names it (this map's "
        "song is world.song), so it is never played\n",
        "world.tmx: ok (world map) with 2 warnings\n"}},
      {"upper-case walk letters and another letter in a script",
       [&] { return check(scripted("letters.tmx", "R2Dx10-")); },
       0,
       {"actor 2 \"the scripted character\": script character 1: `R` waits one frame; did you "
        "mean `r`?\n",
        "script character 3: `2D` waits 2 frames, its companion `D` walking nowhere; did you "
        "mean `2d`?\n",
        "script character 4: `x` waits one frame; the walk letters are u, d, l and r (and - a "
        "plain pause)\n",
        "letters.tmx: ok (world map) with 4 warnings\n"}},
      {"4R typed for 4r, so that a later walk runs into a wall",
       [&] { return check(scripted("typo.tmx", "4Rlllll")); },
       1,
       {"script character 2: `4R` waits 4 frames, its companion `R` walking nowhere; did you "
        "mean `4r`?\n",
        "its walk runs into a wall at script character 7"}},
      {"a script longer than an actor holds",
       [&] { return check(scripted("long.tmx", std::string(300, '-'))); },
       1,
       {"object 2 \"the scripted character\": its script is 300 characters long, more than the 255 "
        "an actor holds\n",
        "long.tmx: hint: give the property a value the actor can take"},
       false,
       {"numbers run 1 to 255"}},
      {"the actors layer named Actors",
       [&] {
         return check(edited("cased.tmx", {{"name=\"actors\"", "name=\"Actors\""}}));
       },
       1,
       {"cased.tmx: line 232: the object layer \"Actors\" is named like the actors layer in "
        "another case, but only a layer named \"actors\" holds the actors\n",
        "cased.tmx: hint: rename the layer \"actors\", as written, case and all",
        "cased.tmx: 1 fault\n"},
       false,
       // The built-in scripted character would walk into his room's east wall: the builder
       // never made him, so nothing is said of him.
       {"is not read", "runs into a wall"}},
      {"the actors drawn on Tiled's default Object Layer 1",
       [&] {
         return check(edited("default.tmx", {{"name=\"actors\"", "name=\"Object Layer 1\""}}));
       },
       1,
       {"default.tmx: line 232: the object layer \"Object Layer 1\" looks like the actors layer "
        "(point objects with a type), but only a layer named \"actors\" holds the actors\n",
        "default.tmx: hint: rename the layer \"actors\"", "default.tmx: 1 fault\n"},
       false,
       {"is not read", "runs into a wall"}},
      {"an actor's point outside the map",
       [&] {
         // The wall follower's point at (24, 24) is the middle of cell (1, 1), with cells of 16
         // pixels. At x = -40 it lies two and a half cells to the left of the map.
         return check(edited("outside.tmx", {{"x=\"24\" y=\"24\"", "x=\"-40\" y=\"24\""}}));
       },
       1,
       {"object 3 \"the wall follower\": its point (-40, 24) lies outside the map",
        "outside.tmx: hint: move the actor's point onto the map"},
       false,
       {"put floor"}},
      {"an actor of no actor type",
       [&] {
         // The new type differs from the real one only in the case of one letter and by the
         // missing ending, and it must be refused by name, without the general advice on drawing
         // actors.
         return check(
             edited("type.tmx", {{"type=\"WallFollowerActor\"", "type=\"Wallfollower\""}}));
       },
       1,
       {"object 3 \"the wall follower\" has type \"Wallfollower\", which is no actor type",
        "type.tmx: hint: give the actor the property type: PlayerActor (the hero)"},
       false,
       {"make each actor a point object"}},
      {"a colour that is no number",
       [&] {
         return check(edited("colour.tmx", {{"name=\"colour\" type=\"int\" value=\"5\"",
                                             "name=\"colour\" type=\"int\" value=\"pink\""}}));
       },
       1,
       {"object 3 \"the wall follower\": colour \"pink\" is not a whole number from 0 to 255",
        "colour.tmx: hint: give the property a value the actor can take"},
       false,
       {"make each actor a point object"}},
      {"a second hero",
       [&] {
         return check(
             edited("heroes.tmx", {{"type=\"WallFollowerActor\"", "type=\"PlayerActor\""}}));
       },
       1,
       {": a second PlayerActor; a world has one hero (make it an Actor)",
        "heroes.tmx: hint: a world has one PlayerActor (the hero)"},
       false,
       {"make each actor a point object"}},
      {"an actor drawn as an ellipse",
       [&] {
         // The Twin property is part of the search text so that the edit falls on the wall
         // follower; <point/> alone would match the first actor in the file.
         return check(
             edited("ellipse.tmx", {{"value=\"Twin\"/>\n   </properties>\n   <point/>",
                                     "value=\"Twin\"/>\n   </properties>\n   <ellipse/>"}}));
       },
       1,
       {"object 3 \"the wall follower\" is an ellipse; an actor is a point object",
        "ellipse.tmx: hint: make each actor a point object"}},
      {"a map whose width was edited, its layer not resized",
       [&] {
         // The first width="260" in the file belongs to the map element, so the layer keeps its
         // 260 columns and the two disagree.
         return check(edited("wide.tmx", {{"width=\"260\"", "width=\"261\""}}));
       },
       1,
       {"wide.tmx: the tile layer is 260 x 220 cells, but the map says 261 x 220 (Tarnbel's is "
        "260 x 220)\n  hint: resize the map in Tiled (Map > Resize Map)"}},
      {"backslashes in the map's paths",
       [&] {
         // The song must really exist at u/music/world.song: the backslash path is read as that
         // one, and the case expects warnings and exit code 0.
         fs::create_directories(dir.path() / "u/music");
         fs::copy_file(dir.path() / "u/world.song", dir.path() / "u/music/world.song");
         return check(
             edited("slashes.tmx", {{"source=\"tiles.tsx\"", "source=\".\\tiles.tsx\""},
                                    {"value=\"world.song\"", "value=\"music\\world.song\""}}));
       },
       0,
       {"slashes.tmx: warning: the map's tileset source \".\\tiles.tsx\" separates its folders "
        "with backslashes: read as \"./tiles.tsx\" (Tiled writes /, which every platform reads)\n",
        "slashes.tmx: warning: the map's song property \"music\\world.song\" separates its "
        "folders with backslashes: read as \"music/world.song\"",
        "slashes.tmx: ok (world map) with 3 warnings\n"}},
      {"a song property naming a file that is not there",
       [&] {
         return check(edited("gone.tmx", {{"value=\"world.song\"", "value=\"gone.song\""}}));
       },
       1,
       {"gone.tmx: its song: ", "gone.song: cannot open the file (no such file)\n",
        "gone.tmx: hint: name in the map's song property a song file that can be read"},
       false,
       {"fix the song file at the place named"}},
      {"a fault in the song, which pack-level leaves to pack-world",
       [&] {
         // A song file that can be opened but holds a fault. pack-level must still write the level
         // and only count the fault in a note; the details, such as "reads past its end", belong
         // to check.
         authoring::writeTextFile(dir.path() / "u/bad.song",
                                  "tarnbel-song 1\nchannel 0\n I o3 v63 a 50\n");
         return packLevel(path("u/tiles.png"),
                          edited("badsong.tmx", {{"value=\"world.song\"", "value=\"bad.song\""}}));
       },
       0,
       {"E.DAT: level file written\n",
        "badsong.tmx: note: its actors and song, which a level file does not hold, have 1 fault: "
        "tarnbel-assets check "},
       true,
       {"reads past its end"}},
      {"a song told in bytes alone: its length in seconds, packed and checked",
       [&] {
         fs::create_directories(dir.path() / "w");
         const ToolRun packed =
             tool({"pack-world", path("u/world.tmx"), "-o", path("w/WORLD.DAT")});
         // 825 ticks of 11931 clocks are 9843075 clocks, which at 1193182 a second is about 8.25
         // s, printed as 8.2. Both outputs are returned because the length must appear when the
         // file is packed and again when it is checked.
         return packed.out + packed.err + check(path("w/WORLD.DAT"));
       },
       0,
       // The built-in tune: 825 ticks of 11931 / 1193182 s before its loop comes round.
       {"WORLD.DAT: world file written, ",
        " bytes: 3 actors and the boomerang, a song of 1 channel (82 bytes, 8.2 s, then it "
        "repeats)\n",
        "WORLD.DAT: ok (world file of 3 actors and the boomerang, a song of 1 channel (82 bytes, "
        "8.2 s, then it repeats)) with 1 warning\n"}},
      {"a world file whose song jumps outside its channel",
       [&] {
         driver::WorldFile w = driver::builtinWorld();
         // The channel is 7 bytes long, numbered 0 to 6. The jump the message names is the 0x5C at
         // byte 5, and the 9 after it is more than the channel holds.
         w.channels = {{'A', 0x03, 0x30, 'a', 5, 0x5C, 9}};
         fs::create_directories(dir.path() / "j");
         authoring::writeFileBytes(dir.path() / "j/WORLD.DAT", driver::encodeWorldFile(w));
         return check(path("j/WORLD.DAT"));
       },
       1,
       {"WORLD.DAT: the song: channel 0, byte 5: jump outside its channel",
        "WORLD.DAT: hint: pack the world file again from its sources"},
       false,
       {"fix the song file at the place named"}},
      {"an output that names an input",
       [&] {
         // The second -o comes after the one packLevel gives and is the one that counts. The tool
         // has to notice that it names the tile sheet before it writes anything.
         return packLevel(path("u/tiles.png"), path("u/world.tmx"), {"-o", path("u/tiles.png")});
       },
       1,
       {"u/tiles.png: is also an input (", "); write the output to another file"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mistake);
    // An E.DAT left by an earlier case would make a refused pack look as if it had written its
    // output, and could hide a pack that wrote nothing.
    fs::remove(dir.path() / "E.DAT");
    // The closure has to run before `last` is read, as it is what sets it.
    const std::string said = c.run();
    // EXPECT is used throughout the loop, so one failing case does not stop the rest, and the
    // whole output is printed with the failure.
    EXPECT_EQ(last.code, c.code) << said;
    for (const std::string& m : c.messages) EXPECT_NE(said.find(m), std::string::npos) << said;
    for (const std::string& m : c.absent) EXPECT_EQ(said.find(m), std::string::npos) << said;
    if (c.sameBytesAsTheOriginal) {
      EXPECT_EQ(bytes("E.DAT"), original);
    }
    // Cases that never pack into E.DAT pass this trivially, since the file was removed above.
    if (c.code != 0) {
      EXPECT_FALSE(fs::exists(dir.path() / "E.DAT")) << "nothing is written";
    }
  }
  // Checked after the whole table, so it covers each case that was given u/tiles.png, and above
  // all the last one, which named it as the output.
  EXPECT_EQ(bytes("u/tiles.png"), tilesFile) << "the input named as the output is untouched";
}

// The hints the cases above see are each their own kind's: no two kinds share one, so a fault
// filed under a kind that does not fit it shows as the wrong text there.
TEST(FaultHints, EachKindHasAHintOfItsOwn) {
  // Maps each hint to the first kind that gave it.
  std::map<std::string, int> kindOf;
  for (int k = 0; k < authoring::faultKindCount; ++k) {
    const std::string hint = authoring::faultHint(static_cast<authoring::FaultKind>(k));
    EXPECT_FALSE(hint.empty()) << "kind " << k;
    // emplace does not replace an existing entry: on a repeated hint `fresh` is false and `it`
    // points to the earlier kind, so the failure can name both.
    const auto [it, fresh] = kindOf.emplace(hint, k);
    EXPECT_TRUE(fresh) << "kinds " << it->second << " and " << k << " share \"" << hint << "\"";
  }
}

TEST_F(BuilderMistakes, AFailedPackLeavesTheOldFileUntouched) {
  ASSERT_EQ(tool({"pack-level", path("u/world.tmx"), "-o", path("E.DAT")}).code, 0);
  const std::vector<uint8_t> good = bytes("E.DAT");
  // Index 50 * 260 is cell (0, 50), on the map's edge, and tile 1 is floor: one fault, enough for
  // the pack to be refused.
  const std::string broken = world("broken.tmx", [](std::vector<uint8_t>& m) { m[50 * 260] = 1; });
  const ToolRun refused = tool({"pack-level", broken, "-o", path("E.DAT")});
  EXPECT_EQ(refused.code, 1);
  EXPECT_EQ(bytes("E.DAT"), good);
  // Nor is a temporary file left beside it.
  int files = 0;
  // Adds 1 for each regular file directly in the directory. u/ is a directory and does not count,
  // and neither does broken.tmx inside it.
  for (const auto& entry : fs::directory_iterator(dir.path())) files += entry.is_regular_file();
  EXPECT_EQ(files, 2) << "original.DAT and E.DAT only";

  // --force writes it anyway, and says so.
  const ToolRun forced = tool({"pack-level", broken, "-o", path("E.DAT"), "--force"});
  EXPECT_EQ(forced.code, 0) << forced.err;
  EXPECT_NE(forced.out.find("E.DAT: level file written with 1 fault (--force)"), std::string::npos)
      << forced.out;
  // The forced file carries the changed cell, so it must differ from the good one; equal bytes
  // would mean that nothing was written.
  EXPECT_NE(bytes("E.DAT"), good);
}

}  // namespace
