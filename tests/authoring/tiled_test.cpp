// Tiled maps and tilesets: every layer encoding, and clear errors for what cannot be read.
#include "authoring/tiled.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "authoring/asset_files.h"
#include "support/test_level.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

// The cells row by row, 4 to a row: index 10 is cell (2, 2), which holds 143. The few tiles that
// differ from 10 stand at uneven places, so a reader that mixes up rows and columns is caught. The
// numbers count from 1.
const std::vector<uint32_t> smallMap = {10, 10, 10, 10, 10, 1, 2, 10, 10, 10, 143, 10};  // 4 x 3
const char* externalTileset = R"(<tileset firstgid="1" source="t.tsx"/>)";

// Wraps a layer's data in a whole map file. `extra` goes before the tileset, where Tiled puts a
// map's properties. The arguments are inserted as they are, so a test can pass broken XML or close
// the layer and open a second one.
std::string tmx(const std::string& data, const std::string& tileset = externalTileset,
                const std::string& extra = "") {
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.10" orientation="orthogonal" width="4" height="3" tilewidth="16" tileheight="16" infinite="0">
 )" + extra +
         tileset +
         R"(
 <layer id="1" name="w" width="4" height="3">
  )" + data +
         "\n </layer>\n</map>\n";
}

std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
  // The search goes on behind the inserted text, so a `to` that contains `from` is not replaced
  // over and over. `from` must not be empty.
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
  return s;
}

// `count` copies of `item` with `separator` between them.
std::string repeated(const std::string& item, const std::string& separator, int count) {
  std::string out;
  // The separator goes before each copy but the first, so three copies of "10" with a comma give
  // "10,10,10", with none left over at the end.
  for (int i = 0; i < count; ++i) out += (i > 0 ? separator : "") + item;
  return out;
}

// The same cells as smallMap. The line breaks after the commas have to be skipped by the reader.
const std::string csvData =
    "<data encoding=\"csv\">\n10,10,10,10,\n10,1,2,10,\n10,10,143,10\n</data>";

// Gives each test its own folder with a tileset t.tsx in it. The tileset's image, tiles.png, is
// not written, so reading a map must manage with the image's path and leave the picture unopened.
class TiledFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // 176 x 208 pixels at 16 to a tile are 11 columns and 13 rows, which makes the 143 tiles
    // stated.
    write("t.tsx", R"(<tileset name="t" tilewidth="16" tileheight="16" tilecount="143" columns="11">
 <image source="tiles.png" width="176" height="208"/></tileset>)");
  }
  // Returns the path so that a call can stand inside the call that reads the file. Tests write the
  // same name again for each case and count on the old text being replaced.
  fs::path write(const std::string& name, const std::string& text) {
    authoring::writeTextFile(dir.path() / name, text);
    return dir.path() / name;
  }
  // Returns the message of the AssetError. If the map reads without one, the result is "no error",
  // which matches no expected fragment, so the case fails and shows it. An exception of another
  // type is not caught and fails the test.
  std::string readError(const std::string& text) {
    try {
      authoring::readTmx(write("m.tmx", text));
    } catch (const authoring::AssetError& e) {
      return e.what();
    }
    return "no error";
  }
  TempDir dir;
};

TEST_F(TiledFiles, EveryLayerEncodingGivesTheSameTiles) {
  std::string xmlTiles = "<data>";
  // In this form each cell is an element of its own, in the same row order as the other encodings.
  for (uint32_t g : smallMap) xmlTiles += "<tile gid=\"" + std::to_string(g) + "\"/>";
  xmlTiles += "</data>";
  struct Case {
    const char* name;
    std::string data;
  };
  // The zlib text stands on a line of its own inside its element, so the reader has to skip the
  // blanks and line breaks round it.
  const Case cases[] = {
      {"csv", csvData},
      {"xml", xmlTiles},
      {"base64",
       R"(<data encoding="base64">CgAAAAoAAAAKAAAACgAAAAoAAAABAAAAAgAAAAoAAAAKAAAACgAAAI8AAAAKAAAA</data>)"},
      {"base64 zlib", R"(<data encoding="base64" compression="zlib">
    eJzjYmBg4ELDjEDMhCbWD6UBDswA7Q==
  </data>)"},
      {"base64 gzip",
       R"(<data encoding="base64" compression="gzip">H4sIAAAAAAACA+NiYGDgQsOMQMyEJtYPpQFej6awMAAAAA==</data>)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const authoring::TiledMap map = authoring::readTmx(write("m.tmx", tmx(c.data)));
    EXPECT_EQ(map.width, 4);
    EXPECT_EQ(map.height, 3);
    EXPECT_EQ(map.tiles, smallMap);
    // The image's path is resolved against the folder of the tileset file, which here is also the
    // map's.
    EXPECT_EQ(map.tileset.image, dir.path() / "tiles.png");
  }
}

TEST_F(TiledFiles, EmbeddedTilesetWithAnotherFirstGid) {
  const std::string embedded =
      R"(<tileset firstgid="5" name="e" tilewidth="16" tileheight="16" tilecount="143" columns="11">
  <image source="art/sheet.png" width="176" height="208"/>
 </tileset>)";
  // The tileset's numbers start at 5, so 4 is taken off each to reach numbers from 1: 14 becomes
  // 10, 5 becomes 1 and 147 becomes 143, the same tiles as smallMap.
  const std::string data = "<data encoding=\"csv\">14,14,14,14,14,5,6,14,14,14,147,14</data>";
  const std::string props =
      R"(<properties><property name="palette" type="file" value="p.txt"/></properties>
 )";
  const authoring::TiledMap map = authoring::readTmx(write("m.tmx", tmx(data, embedded, props)));
  EXPECT_EQ(map.tiles, smallMap);
  // An embedded tileset has no file of its own, so its image is found from the map's folder. So is
  // the palette below.
  EXPECT_EQ(map.tileset.image, dir.path() / "art/sheet.png");
  EXPECT_EQ(map.tileset.columns, 11);
  EXPECT_EQ(map.palette, dir.path() / "p.txt");
}

TEST_F(TiledFiles, WhatCannotBeReadIsAClearError) {
  // The text the later cases spoil by a single replacement.
  const std::string good = tmx(csvData);
  struct Case {
    const char* name;
    std::string text;
    std::string error;
  };
  // A GID's top bits mark a flipped or turned tile: 2147483658 is 2^31 + 10 and 536871055 is 2^29
  // + 143. 4294967296 is 2^32, one more than 32 bits hold. A cell takes 4 bytes, so the 48 bytes
  // of a 4 x 3 layer fall short of the 60 for 5 x 3 and exceed the 36 for 3 x 3. The blank in "
  // width=" keeps the replacement off tilewidth, while it changes the map and its layer alike, so
  // they still agree.
  const Case cases[] = {
      {"flipped tile",
       tmx("<data encoding=\"csv\">10,2147483658,10,10,10,1,2,10,10,10,143,10</data>"),
       "cell (1, 0) holds a flipped or rotated tile (GID 2147483658)"},
      {"rotated tile",
       tmx("<data encoding=\"csv\">10,10,10,10,10,1,2,10,10,10,143,536871055</data>"),
       "cell (3, 2) holds a flipped or rotated tile"},
      {"empty file", "", "m.tmx: is an empty file, not a Tiled file (XML)"},
      {"truncated file", good.substr(0, good.size() / 2), "not well-formed XML"},
      {"not a map", "<tileset/>", "not a Tiled map (no <map> element); it is a Tiled tileset"},
      {"too few cells", tmx("<data encoding=\"csv\">10,10,10</data>"),
       "the layer has 3 cells, needs 12 for its 4 x 3"},
      {"too many cells", tmx("<data encoding=\"csv\">" + repeated("10", ",", 13) + "</data>"),
       "the layer has more than 12 values"},
      {"too many xml tiles", tmx("<data>" + repeated("<tile gid=\"10\"/>", "", 13) + "</data>"),
       "the layer has more than 12 tiles"},
      {"over-long value", tmx("<data encoding=\"csv\">" + std::string(40, '1') + "</data>"),
       "bad CSV value near cell (0, 0)"},
      {"value over 32 bits",
       tmx("<data encoding=\"csv\">10,4294967296,10,10,10,1,2,10,10,10,143,10</data>"),
       "CSV value too large at cell (1, 0)"},
      {"bad csv value", tmx("<data encoding=\"csv\">10,x,10</data>"),
       "bad CSV value near cell (1, 0)"},
      {"damaged base64", tmx("<data encoding=\"base64\">Cg*AAA</data>"), "base64 data is damaged"},
      {"truncated zlib",
       tmx("<data encoding=\"base64\" compression=\"zlib\">eJzjYmBg4ELDjEDM</data>"),
       "compressed data is damaged or truncated"},
      {"zlib of the wrong size",
       replaceAll(tmx("<data encoding=\"base64\" "
                      "compression=\"zlib\">eJzjYmBg4ELDjEDMhCbWD6UBDswA7Q==</data>"),
                  " width=\"4\"", " width=\"5\""),
       "the layer's data holds 48 bytes, needs 60"},
      {"zlib data longer than the map",
       replaceAll(tmx("<data encoding=\"base64\" "
                      "compression=\"zlib\">eJzjYmBg4ELDjEDMhCbWD6UBDswA7Q==</data>"),
                  " width=\"4\"", " width=\"3\""),
       "the layer's compressed data holds more than the 36 bytes the map's cells need"},
      {"a vast map",
       replaceAll(replaceAll(good, " width=\"4\"", " width=\"1025\""), " height=\"3\"",
                  " height=\"4000\""),
       "the map is 1025 x 4000 cells; Tarnbel's is 260 x 220, and at most 1024 across and down "
       "are read"},
      {"unknown compression", tmx("<data encoding=\"base64\" compression=\"zstd\">AAAA</data>"),
       "\"zstd\" is not supported"},
      {"two layers",
       tmx(csvData + "</layer><layer id=\"2\" name=\"x\" width=\"4\" height=\"3\">" + csvData),
       "exactly one tile layer"},
      {"no tileset", tmx(csvData, ""), "exactly one tileset"},
      {"missing tileset file", tmx(csvData, R"(<tileset firstgid="1" source="gone.tsx"/>)"),
       "gone.tsx: cannot open the file"},
      {"infinite map", std::string(good).replace(good.find("infinite=\"0\""), 12, "infinite=\"1\""),
       "infinite maps"},
      {"isometric map", std::string(good).replace(good.find("orthogonal"), 10, "isometric"),
       "Tarnbel's maps are orthogonal"},
      {"big cells",
       std::string(good).replace(good.find("tilewidth=\"16\""), 14, "tilewidth=\"32\""), "16 x 16"},
      {"width not a number",
       std::string(good).replace(good.find("width=\"4\""), 9, "width=\"four\""), "is not a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string error = readError(c.text);
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    // This holds for the missing tileset as well: its message has to name the map that asks for it
    // besides the file that is gone.
    EXPECT_NE(error.find("m.tmx: "), std::string::npos) << "the error names the file";
  }
}

TEST_F(TiledFiles, TilesetImagesThatCannotBeUsedAreClearErrors) {
  // The real sheet, so that the cut and damaged versions below differ from a usable file in just
  // that respect.
  const std::vector<uint8_t> sheet =
      authoring::readFileBytes(fs::path(TARNBEL_ASSETS_DIR) / "tiles.png");
  image::IndexedImage small;
  // A correct PNG of a single tile, so it can be refused for its size and for nothing else.
  small.width = small.height = 16;
  small.palette.assign(256, image::Rgb{});
  small.pixels.assign(256, 1);
  image::writePng((dir.path() / "small.png").string(), small);
  std::vector<uint8_t> damaged = sheet;
  // Starts at byte 60, past the 8 bytes of the signature and the 25 of the header chunk, so the
  // file is still recognised as a PNG and fails on its content. XOR with a value other than 0 is
  // sure to change the byte.
  for (std::size_t i = 60; i < damaged.size(); i += 7) damaged[i] ^= 0x5A;
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    std::string error;
  };
  // Half a file and a bare signature of 8 bytes both count as damaged PNGs; only a file without
  // the signature is called no PNG at all.
  const Case cases[] = {
      {"truncated PNG",
       std::vector<uint8_t>(sheet.begin(), sheet.begin() + static_cast<long>(sheet.size() / 2)),
       "sheet.png: damaged or truncated PNG data ("},
      {"damaged PNG", damaged, "sheet.png: damaged or truncated PNG data ("},
      {"signature only", std::vector<uint8_t>(sheet.begin(), sheet.begin() + 8),
       "sheet.png: damaged or truncated PNG data ("},
      {"not a PNG", std::vector<uint8_t>{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0},
       "sheet.png: not a PNG file"},
      {"too few tiles", authoring::readFileBytes(dir.path() / "small.png"),
       "sheet.png: the sheet is 16 x 16 pixels, 1 x 1 = 1 tile of 16 x 16; a level's sheet holds "
       "exactly 143"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::writeFile(dir.path() / "sheet.png", c.bytes);
    try {
      authoring::loadTileGraphics(dir.path() / "sheet.png");
      // Reached only when the load succeeds, which is the failure here.
      ADD_FAILURE() << "no error";
    } catch (const authoring::AssetError& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
  }
}

// Tile t's pixel (x, y) in the sheets below; margins and gaps are colour 255, which no tile
// pixel has, so a tile cut one pixel off or from a gap shows.
uint8_t tilePixel(int t, int x, int y) {
  // The remainder keeps values within 0 to 249. A step of one pixel across adds 5, one down adds
  // 17 and the next tile 37: pixel (2, 3) of tile 1 is 37 + 10 + 51 = 98.
  return static_cast<uint8_t>((t * 37 + x * 5 + y * 17) % 250);
}

// A sheet laid out `columns` tiles across, as many rows as 143 tiles need, with `margin` on
// all four sides, `spacing` between tiles and `extraWidth` pixels of colour 255 on the right.
image::IndexedImage tileSheet(int columns, int margin, int spacing, int extraWidth = 0) {
  // Division rounded up: 11 columns need 13 rows, and 20 columns need 8, which is room for 160
  // tiles.
  const int rows = (143 + columns - 1) / columns;
  image::IndexedImage sheet;
  // Spacing lies between tiles and not after the last one. For 11 columns, margin 3 and spacing 2
  // the width is 6 + 176 + 20 = 202.
  sheet.width =
      static_cast<uint32_t>(2 * margin + columns * 16 + (columns - 1) * spacing + extraWidth);
  sheet.height = static_cast<uint32_t>(2 * margin + rows * 16 + (rows - 1) * spacing);
  sheet.palette.assign(256, image::Rgb{});
  sheet.pixels.assign(static_cast<std::size_t>(sheet.width) * sheet.height, 255);
  // Fills the last row to its end, even past tile 143, as a sheet with more tiles than needed
  // would have it.
  for (int t = 0; t < columns * rows; ++t)
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        // With 11 columns, margin 3 and spacing 2, tile 12 is in column 1 of row 1 and starts at 3
        // + 18 = 21 both across and down.
        const int px = margin + t % columns * (16 + spacing) + x;
        const int py = margin + t / columns * (16 + spacing) + y;
        sheet.pixels[static_cast<std::size_t>(py) * sheet.width + px] = tilePixel(t, x, y);
      }
  return sheet;
}

// The image element states no size, so the geometry has to be judged by the PNG itself.
std::string tsx(const std::string& geometry) {
  return "<tileset name=\"t\" tilewidth=\"16\" tileheight=\"16\" " + geometry +
         ">\n <image source=\"sheet.png\"/></tileset>";
}

TEST_F(TiledFiles, TilesAreCutWhereMarginSpacingAndColumnsPutThem) {
  struct Case {
    const char* name;
    image::IndexedImage sheet;
    std::string geometry;
  };
  // Without a column count it follows from the width: 13 tiles, margin 1 and spacing 4 are 258
  // pixels, and (258 - 2 + 4) / 20 is 13. The 17 extra pixels in the fourth case make room for a
  // twelfth column, so a reader that ignored the stated 11 would take tile 12 from the blank
  // strip. The last sheet counts 150 tiles, of which the first 143 are kept.
  const Case cases[] = {
      {"plain sheet", tileSheet(11, 0, 0), "columns=\"11\""},
      {"margin and spacing", tileSheet(11, 3, 2), "columns=\"11\" margin=\"3\" spacing=\"2\""},
      {"columns from the image width", tileSheet(13, 1, 4), "margin=\"1\" spacing=\"4\""},
      {"fewer columns than fit", tileSheet(11, 2, 1, 17),
       "columns=\"11\" margin=\"2\" spacing=\"1\""},
      {"more tiles than needed", tileSheet(20, 0, 3), "spacing=\"3\" tilecount=\"150\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    image::writePng((dir.path() / "sheet.png").string(), c.sheet);
    const authoring::TileGraphics tiles =
        authoring::loadTileGraphics(write("t.tsx", tsx(c.geometry)));
    // One byte a pixel, 256 to a tile, tile after tile. It is an ASSERT because the loops below
    // index up to the end.
    ASSERT_EQ(tiles.tiles.size(), 143u * 256);
    // Counted and checked once, as a bad cut could otherwise print up to 36608 failures.
    int wrong = 0;
    for (int t = 0; t < 143; ++t)
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
          wrong +=
              tiles.tiles[static_cast<std::size_t>(t) * 256 + y * 16 + x] != tilePixel(t, x, y);
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(TiledFiles, TilesetGeometryThatDoesNotFitTheImageIsRejected) {
  image::writePng((dir.path() / "sheet.png").string(), tileSheet(11, 0, 0));  // 176 x 208
  struct Case {
    const char* name;
    std::string geometry;
    std::string error;
  };
  // Twice 2^30 no longer fits a signed 32-bit number, so the huge values show whether the sums are
  // done without overflow. A margin of 81 leaves 176 - 162 = 14 pixels, too few for a tile, where
  // 80 would leave exactly 16. A spacing of 1 leaves (176 + 1) / 17 = 10 columns and (208 + 1) /
  // 17 = 12 rows, the 120 tiles of the message.
  const Case cases[] = {
      {"margin of 2^30", "margin=\"1073741824\"",
       "176 x 208 image sheet.png has no room for a 16 x 16 tile inside a margin of 1073741824"},
      {"largest margin", "margin=\"2147483647\" spacing=\"2147483647\"",
       "inside a margin of 2147483647"},
      {"margin just too wide", "margin=\"81\"", "inside a margin of 81"},
      {"largest spacing", "spacing=\"2147483647\"",
       "holds 1 tiles of 16 x 16 with margin 0 and spacing 2147483647, needs 143"},
      {"spacing that leaves too few tiles", "spacing=\"1\"",
       "holds 120 tiles of 16 x 16 with margin 0 and spacing 1"},
      {"one column too many", "columns=\"12\"",
       "12 columns do not fit the 176 x 208 image sheet.png (room for 11"},
      {"largest column count", "columns=\"2147483647\"", "2147483647 columns do not fit"},
      {"too few tiles counted", "columns=\"11\" tilecount=\"142\"", "holds 142 tiles"},
      {"negative margin", "margin=\"-1\"", "negative tileset geometry"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write("t.tsx", tsx(c.geometry));
    try {
      authoring::loadTileGraphics(dir.path() / "t.tsx");
      ADD_FAILURE() << "no error";
    } catch (const authoring::AssetError& e) {
      const std::string error = e.what();
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
      // The message must start from the tileset file, where the geometry is written, even when it
      // also names the image.
      EXPECT_NE(error.find("t.tsx: "), std::string::npos) << "names the tileset file: " << error;
    }
  }
}

TEST_F(TiledFiles, PaletteTextRoundTripsAndRejectsDamage) {
  // 256 colours of three bytes. Since 7 shares no factor with 256, the values run through every
  // byte from 0 to 255.
  std::vector<uint8_t> dac(768);
  for (int i = 0; i < 768; ++i)
    dac[static_cast<std::size_t>(i)] = static_cast<uint8_t>(i * 7 % 256);
  write("p.txt", authoring::paletteText(dac.data()));
  EXPECT_EQ(authoring::readPaletteText(dir.path() / "p.txt"), dac);
  const std::string text = authoring::paletteText(dac.data());
  // Text that is no palette, one cut in half, one with a line too many, and one whose second line
  // begins with a letter.
  for (const std::string& bad :
       {std::string("hello"), text.substr(0, text.size() / 2), text + "1 2 3\n",
        std::string(text).replace(text.find('\n') + 1, 1, "x")}) {
    write("p.txt", bad);
    EXPECT_THROW(authoring::readPaletteText(dir.path() / "p.txt"), authoring::AssetError);
  }
}

}  // namespace
