// The sprite library: loading SPRITELIB.DAT, and the blitter on well-formed and corrupt data.
#include "graphics/sprite_library.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/headless/headless_host.h"
#include "platform/machine.h"
#include "support/test_level.h"

namespace graphics {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint8_t background = 77;
constexpr int origin = 2565;  // the roomView corner

// A library file: the offset table, then each sprite's data in turn.
Bytes library(const std::vector<Bytes>& sprites) {
  Bytes file(2 * sprites.size());
  for (std::size_t n = 0; n < sprites.size(); ++n) {
    file[2 * n] = static_cast<uint8_t>(file.size());
    file[2 * n + 1] = static_cast<uint8_t>(file.size() >> 8);
    file.insert(file.end(), sprites[n].begin(), sprites[n].end());
  }
  return file;
}

// The example sprite: a, b, c over blank, d, blank.
const Bytes example = {0x00, 0x00, 0x03, 1, 2, 3, 0x3E, 0x01, 0x01, 4, 0x00, 0x00};

// A write the blitter should make: colour at surface offset.
struct Write {
  int offset;
  uint8_t colour;
};

class SpriteLibraryTest : public ::testing::Test {
 protected:
  // The surface is allocated exactly 64000 bytes, so that AddressSanitizer sees any write
  // beyond it; the library block is allocated exactly as long as the file.
  SpriteLibraryTest() : surface(64000, background) {
    sprites.setSpriteOrigin(surface.data(), origin);
  }

  bool load(const Bytes& file, const std::string& name = "SPRITELIB.DAT") {
    testing_support::writeFile(dir.path() / name, file);
    return sprites.loadSpriteLibrary(name);
  }

  // Where the surface differs from the background with `writes` made, or "".
  std::string difference(const std::vector<Write>& writes) const {
    Bytes expected(64000, background);
    for (const Write w : writes) expected.at(w.offset) = w.colour;
    for (int i = 0; i < 64000; ++i) {
      if (surface[i] != expected[i]) {
        return "offset " + std::to_string(i) + " (" + std::to_string(i % 320) + ", " +
               std::to_string(i / 320) + ") is " + std::to_string(surface[i]) + ", expected " +
               std::to_string(expected[i]);
      }
    }
    return "";
  }

  testing_support::TempDir dir;
  std::ostringstream out;
  hosts::HeadlessHost host;
  platform::Machine machine{host, {.currentDirectory = dir.path(), .standardOutput = &out}};
  SpriteLibrary sprites{machine};
  Bytes surface;
};

TEST_F(SpriteLibraryTest, WithoutALibraryNothingIsDrawn) {
  SpriteLibrary fresh{machine};
  fresh.drawSprite(0, 10, 10);  // no library: nothing to draw, and no fault
  EXPECT_TRUE(std::all_of(machine.vga().memory(), machine.vga().memory() + 65536,
                          [](uint8_t b) { return b == 0; }));
}

TEST_F(SpriteLibraryTest, ExampleSpriteThroughTheRoomViewOrigin) {
  ASSERT_TRUE(load(library({{0x00, 0x00, 0x01, 9, 0x00, 0x00}, example})));
  EXPECT_EQ(sprites.spriteOrigin(), surface.data() + origin);
  sprites.drawSprite(1, 0, 0);
  // Frame pixels (5, 8), (6, 8), (7, 8) and (6, 9); (5, 9) and (7, 9) untouched.
  EXPECT_EQ(difference({{8 * 320 + 5, 1}, {8 * 320 + 6, 2}, {8 * 320 + 7, 3}, {9 * 320 + 6, 4}}),
            "");
  // Sprite 0 is entry 0 of the table, and sprite (x, y) is frame pixel (5 + x, 8 + y).
  sprites.drawSprite(0, 192, 160);
  EXPECT_EQ(difference({{8 * 320 + 5, 1},
                        {8 * 320 + 6, 2},
                        {8 * 320 + 7, 3},
                        {9 * 320 + 6, 4},
                        {168 * 320 + 197, 9}}),
            "");
}

TEST_F(SpriteLibraryTest, RunRecords) {
  struct Case {
    const char* what;
    Bytes sprite;
    std::vector<Write> writes;  // offsets from the origin
  };
  const Case cases[] = {
      {"a run of length 0 copies nothing and the sprite goes on",
       {0x00, 0x00, 0x00, 0x05, 0x00, 0x01, 200, 0x00, 0x00},
       {{5, 200}}},
      {"a run of length 0 followed by 0 ends the sprite",
       {0x03, 0x00, 0x00, 0x00, 0x00, 0x01, 9, 0x00, 0x00},
       {}},
      {"colour 0 inside a run is written",
       {0x00, 0x00, 0x03, 5, 0, 6, 0x00, 0x00},
       {{0, 5}, {1, 0}, {2, 6}}},
      {"a skip of 65536 - 4 moves back 4 bytes",
       {0x0A, 0x00, 0x01, 11, 0xFC, 0xFF, 0x01, 12, 0x00, 0x00},
       {{10, 11}, {7, 12}}},
      {"a skip steps into the rows below",
       {0x02, 0x00, 0x01, 1, 0x81, 0x02, 0x02, 2, 3, 0x00, 0x00},
       {{2, 1}, {2 + 1 + 641, 2}, {2 + 1 + 642, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::fill(surface.begin(), surface.end(), background);
    Bytes withTrailer = c.sprite;
    withTrailer.insert(withTrailer.end(), {0x01, 99, 0x00, 0x00});  // drawn only if read by mistake
    ASSERT_TRUE(load(library({withTrailer})));
    sprites.drawSprite(0, 0, 0);
    std::vector<Write> writes;
    for (const Write w : c.writes) writes.push_back({origin + w.offset, w.colour});
    EXPECT_EQ(difference(writes), "");
  }
}

// Runs of every length from 1 to 255, each between two untouched bytes, on a frame the whole
// run fits in: each colour where it belongs and no byte before or after.
TEST_F(SpriteLibraryTest, RunsOfEveryLengthCopyExactlyTheirColours) {
  Bytes sprite = {0x00, 0x00};
  std::vector<Write> writes;
  int at = 0;
  for (int length = 1; length <= 255; ++length) {
    sprite.push_back(static_cast<uint8_t>(length));
    for (int k = 0; k < length; ++k) {
      const auto colour = static_cast<uint8_t>(length + 3 * k);
      sprite.push_back(colour == background ? 0 : colour);
      writes.push_back({origin + at + k, sprite.back()});
    }
    at += length + 1;
    sprite.insert(sprite.end(), {0x01, 0x00});  // skip one byte
  }
  sprite[sprite.size() - 2] = 0x00;  // the last skip ends the sprite
  ASSERT_LT(origin + at, 64000);
  ASSERT_TRUE(load(library({sprite})));
  sprites.drawSprite(0, 0, 0);
  EXPECT_EQ(difference(writes), "");
}

TEST_F(SpriteLibraryTest, CorruptLibrariesDrawNothingOutOfBounds) {
  struct Case {
    const char* what;
    Bytes file;
    uint16_t n, x, y;
    std::vector<Write> writes;  // surface offsets
  };
  const Case cases[] = {
      {"a number whose table entry lies beyond the library", library({example}), 7, 0, 0, {}},
      // The file has no sprite count: an entry of 0 for an unused sprite 0 leaves sprite 1 as
      // it is.
      {"an unused entry 0 does not hide the sprites after it",
       [] {
         Bytes file = {0x00, 0x00, 0x04, 0x00};
         file.insert(file.end(), example.begin(), example.end());
         return file;
       }(),
       1,
       0,
       0,
       {{origin, 1}, {origin + 1, 2}, {origin + 2, 3}, {origin + 321, 4}}},
      {"the largest number", library({example}), 0xFFFF, 0, 0, {}},
      {"a table entry past the end", {0xF0, 0xFF, 0x00, 0x00, 0x01, 5, 0x00, 0x00}, 0, 0, 0, {}},
      {"a table entry on the last byte", {0x02, 0x00, 0x00}, 0, 0, 0, {}},
      {"half a table entry", {0x02}, 0, 0, 0, {}},
      {"a run past the end",
       {0x02, 0x00, 0x00, 0x00, 0x0A, 1, 2, 3},
       0,
       0,
       0,
       {{origin, 1}, {origin + 1, 2}, {origin + 2, 3}}},
      {"no end after a run", {0x02, 0x00, 0x00, 0x00, 0x01, 5}, 0, 0, 0, {{origin, 5}}},
      {"half an end after a run", {0x02, 0x00, 0x00, 0x00, 0x01, 5, 0x00}, 0, 0, 0, {{origin, 5}}},
      // (313, 191) is surface offset 63998: two of the four colours fit.
      {"a run across the surface's last byte",
       {0x02, 0x00, 0x00, 0x00, 0x04, 1, 2, 3, 4, 0x00, 0x00},
       0,
       313,
       191,
       {{63998, 1}, {63999, 2}}},
      // Frame row 195 on: five rows fit, five fall beyond the surface.
      {"skips that leave the surface",
       library({{0x00, 0x00, 0x01, 1, 0x3F, 0x01, 0x01, 2, 0x3F, 0x01, 0x01, 3,
                 0x3F, 0x01, 0x01, 4, 0x3F, 0x01, 0x01, 5, 0x3F, 0x01, 0x01, 6,
                 0x3F, 0x01, 0x01, 7, 0x3F, 0x01, 0x01, 8, 0x00, 0x00}}),
       0,
       10,
       187,
       {{195 * 320 + 15, 1},
        {196 * 320 + 15, 2},
        {197 * 320 + 15, 3},
        {198 * 320 + 15, 4},
        {199 * 320 + 15, 5}}},
      // A first skip of 65536 - 2570 puts the run 5 bytes before the surface's start; the
      // position wraps at 65536, so its last three colours land on offsets 0 to 2.
      {"a skip back before the surface's start",
       library({{0xF6, 0xF5, 0x08, 1, 2, 3, 4, 5, 6, 7, 8, 0x00, 0x00}}),
       0,
       0,
       0,
       {{0, 6}, {1, 7}, {2, 8}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::fill(surface.begin(), surface.end(), background);
    load(c.file);
    ASSERT_EQ(sprites.spriteLibrarySize(), c.file.size());
    sprites.drawSprite(c.n, c.x, c.y);
    EXPECT_EQ(difference(c.writes), "");
  }
}

TEST_F(SpriteLibraryTest, ASecondLoadReplacesTheLibraryWithOneBlockHeld) {
  const std::size_t before = machine.runtime().blockCount();
  const uint32_t heapBefore = machine.runtime().heapUsed();
  const Bytes first = library({{0x00, 0x00, 0x01, 1, 0x00, 0x00}});
  const Bytes second = library({{0x00, 0x00, 0x02, 2, 2, 0x00, 0x00}, example});
  ASSERT_TRUE(load(first, "FIRST.DAT"));
  EXPECT_EQ(machine.runtime().blockCount(), before + 1);
  ASSERT_TRUE(load(second, "SECOND.DAT"));
  EXPECT_EQ(machine.runtime().blockCount(), before + 1);
  EXPECT_EQ(machine.runtime().heapUsed(), heapBefore + 32);  // 20 bytes in whole paragraphs
  EXPECT_EQ(sprites.spriteLibrarySize(), second.size());
  EXPECT_TRUE(std::equal(second.begin(), second.end(), sprites.spriteLibrary()));
  EXPECT_EQ(machine.dos().openFiles(), 0u);
  sprites.drawSprite(0, 0, 0);
  EXPECT_EQ(difference({{origin, 2}, {origin + 1, 2}}), "");
}

TEST_F(SpriteLibraryTest, AMissingFileReturnsFalseAndKeepsTheLibrary) {
  ASSERT_TRUE(load(library({{0x00, 0x00, 0x01, 1, 0x00, 0x00}})));
  const uint8_t* const block = sprites.spriteLibrary();
  const std::size_t blocks = machine.runtime().blockCount();
  EXPECT_FALSE(sprites.loadSpriteLibrary("MISSING.DAT"));
  EXPECT_EQ(sprites.spriteLibrary(), block);
  EXPECT_EQ(machine.runtime().blockCount(), blocks);
  sprites.drawSprite(0, 0, 0);
  EXPECT_EQ(difference({{origin, 1}}), "");
}

TEST_F(SpriteLibraryTest, AnEmptyFileLoadsAsNoLibraryAndIsReleasedByTheNextLoad) {
  const std::size_t before = machine.runtime().blockCount();
  EXPECT_TRUE(load({}, "EMPTY.DAT"));
  EXPECT_EQ(sprites.spriteLibrarySize(), 0);
  sprites.drawSprite(0, 0, 0);
  EXPECT_EQ(difference({}), "");
  ASSERT_TRUE(load(library({example})));
  EXPECT_EQ(machine.runtime().blockCount(), before + 1);
}

TEST_F(SpriteLibraryTest, FileSizeLimitAndHeap) {
  struct Case {
    const char* what;
    std::size_t bytes;
    uint32_t heapLimit;
    int exitCode;
    const char* report;
  };
  const Case cases[] = {
      {"65535 bytes fit", 65535, platform::Runtime::defaultHeapLimitBytes, 0, ""},
      {"65536 bytes do not", 65536, platform::Runtime::defaultHeapLimitBytes, 201,
       "Runtime error 201 at 1400:0047.\r\n"},
      {"no room for the block", 1000, 992, 203, "Runtime error 203 at 1400:005C.\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    hosts::HeadlessHost freshHost;
    std::ostringstream report;
    platform::Machine m{
        freshHost,
        {.currentDirectory = dir.path(), .standardOutput = &report, .heapLimitBytes = c.heapLimit}};
    SpriteLibrary s{m};
    Bytes file = library({example});
    file.resize(c.bytes);
    testing_support::writeFile(dir.path() / "SPRITELIB.DAT", file);
    bool loaded = false;
    EXPECT_EQ(m.runtime().run([&] { loaded = s.loadSpriteLibrary("SPRITELIB.DAT"); }), c.exitCode);
    EXPECT_EQ(report.str(), c.report);
    EXPECT_EQ(loaded, c.exitCode == 0);
    if (c.exitCode == 0) {
      EXPECT_EQ(s.spriteLibrarySize(), c.bytes);
    }
  }
}

}  // namespace
}  // namespace graphics
