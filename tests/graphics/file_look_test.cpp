// Naming what a data file holds, and what is wrong with it as a level or a sprite library.
#include "graphics/file_look.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_level.h"
#include "support/test_sprites.h"

namespace {

// Runs small samples of each kind of file through three functions: describeContent() names what
// the bytes hold, while levelFileFault() and spriteFileFault() return a message, or nothing when
// they have no complaint. The samples are either produced by the test encoders or written out as
// the first bytes of a format. The same samples serve all the tests, so a change to one affects
// the expected sizes and messages in several tables.
std::vector<uint8_t> bytesOf(const std::string& s) {
  return {s.begin(), s.end()};
}

// The explicit length 29 keeps the string from ending at its first zero byte. It covers the 8-byte
// signature, the chunk's length and name, then width and height as big-endian 32-bit numbers at
// offsets 16 and 20, up to the end of the header's fields. No pixel data follows, so the header
// alone must be enough.
const std::vector<uint8_t> png = bytesOf(std::string(
    "\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\xB0\0\0\0\xD0\x08\x03\0\0\0", 29));  // 176 x 208
const std::vector<uint8_t> library =
    testing_support::encodeSpriteLibrary(testing_support::testFigures());
const std::vector<uint8_t> level = testing_support::TestLevel::walledRooms().bytes();
// A world file's magic and version, then the start of its actor table.
const std::vector<uint8_t> world = bytesOf(std::string("TBWORLD\x1A\x01\x00\x03\x00", 12));

std::vector<uint8_t> twice(const std::vector<uint8_t>& b) {
  std::vector<uint8_t> out = b;
  out.insert(out.end(), b.begin(), b.end());
  return out;
}

TEST(FileLook, WhatAFileHoldsIsNamed) {
  // The offset table and the start of the data stay intact, so the cut file can be told from a
  // library only by following the runs to their end.
  std::vector<uint8_t> cut = library;
  cut.resize(cut.size() - 3);  // the last sprite's runs end past the file
  struct Case {
    std::vector<uint8_t> bytes;
    const char* kind;
  };
  // The tileset case puts a byte order mark and a space before the tag, which must not hide it. A
  // level is plain binary data here, as it is levelFileFault() that goes by the exact size.
  const Case cases[] = {
      {{}, "an empty file"},
      {png, "a PNG image"},
      {bytesOf("<?xml version=\"1.0\"?>\n<map width=\"260\">"), "a Tiled map"},
      {bytesOf("\xEF\xBB\xBF <tileset name=\"t\">"), "a Tiled tileset"},
      {bytesOf("<svg/>"), "an XML file"},
      {bytesOf("tarnbel-palette 1\n0 0 0\n"), "a text file"},
      {library, "a sprite library"},
      {world, "a world file"},
      {cut, "binary data"},
      {bytesOf(std::string("\x36\x00\x3A\x00", 4)), "binary data"},
      {level, "binary data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(graphics::describeContent(c.bytes), c.kind);
  }
}

TEST(FileLook, ALevelFileIsItsExactSizeAndNothingElse) {
  // The sizes in the messages follow from a level's 94576 bytes: 100 more make 94676, and two
  // levels make 189152.
  std::vector<uint8_t> longer = level;
  longer.resize(level.size() + 100, 0);
  std::vector<uint8_t> shorter = level;
  shorter.resize(5000);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* fault;  // "" for none
  };
  const Case cases[] = {
      {"a level", level, ""},
      {"two levels end to end", twice(level),
       "is 189152 bytes, 2 level files end to end; the game reads only the first 94576"},
      {"a level with bytes after it", longer, "is 94676 bytes, 100 more than a level's 94576"},
      {"a level cut short", shorter,
       "is 5000 bytes, shorter than the 94576 bytes of a level (palette, tiles and map)"},
      {"a sprite library", library, "is a sprite library ("},
      {"a sprite sheet", png,
       "is a PNG image (176 x 208 pixels), not a level file; to make a level of a tile sheet"},
      {"a map", bytesOf("<map>"),
       "is a Tiled map, not a level file; to make a level of it: tarnbel-assets pack-level"},
      {"nothing", {}, "is an empty file, not a level file"},
      {"a world file", world, "is a world file, not a level file: it belongs in WORLD.DAT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<std::string> fault = graphics::levelFileFault(c.bytes);
    // An empty expected text means that no fault may be reported. Otherwise it is looked for as a
    // part of the message, so a case may give just the telling words.
    if (*c.fault == '\0') {
      EXPECT_FALSE(fault) << *fault;
    } else {
      // Must stop the test, because the next line dereferences the optional.
      ASSERT_TRUE(fault);
      EXPECT_NE(fault->find(c.fault), std::string::npos) << *fault;
    }
  }
}

TEST(FileLook, ASpriteLibraryIsToldOnlyWhenPlainlySomethingElse) {
  EXPECT_FALSE(graphics::spriteFileFault(library));
  // Damaged data is the decoder's to tell, sprite by sprite.
  EXPECT_FALSE(graphics::spriteFileFault(bytesOf(std::string("\x04\x00\x09\x09", 4))));
  // value_or turns a missing fault into an empty string, which fails the comparison instead of
  // reading an empty optional. Here the whole message is compared, not a part.
  EXPECT_EQ(graphics::spriteFileFault(png).value_or(""),
            "is a PNG image (176 x 208 pixels), not a sprite library; to make a library of a "
            "sprite sheet: tarnbel-assets pack-sprites SHEET.png -o SPRITELIB.DAT");
  EXPECT_EQ(graphics::spriteFileFault(bytesOf("hero\n")).value_or(""),
            "is a text file, not a sprite library");
  EXPECT_EQ(graphics::spriteFileFault(world).value_or(""),
            "is a world file, not a sprite library: it belongs in WORLD.DAT");
}

}  // namespace
