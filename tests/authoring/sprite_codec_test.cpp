// Run-length sprite encoding and the checked decoder.
#include "authoring/sprite_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using authoring::SpriteCell;
using authoring::transparentPixel;
constexpr int T = transparentPixel;

SpriteCell blankCell() {
  SpriteCell c;
  c.fill(T);
  return c;
}

std::vector<uint8_t> bytesOf(std::initializer_list<int> v) {
  return std::vector<uint8_t>(v.begin(), v.end());
}

TEST(SpriteEncoder, ThreeByTwoExampleGivesItsBytes) {
  const int a = 0x11, b = 0x22, c = 0x33, d = 0x44;
  EXPECT_EQ(authoring::encodeSprite({a, b, c, T, d, T}, 3, 2),
            bytesOf({0x00, 0x00, 0x03, a, b, c, 0x3E, 0x01, 0x01, d, 0x00, 0x00}));
}

TEST(SpriteEncoder, Cases) {
  struct Case {
    const char* name;
    std::vector<int> pixels;
    int width, height;
    std::vector<uint8_t> expected;
  };
  const Case cases[] = {
      {"no opaque pixel is one empty run", {T, T, T, T}, 2, 2, bytesOf({0, 0, 0, 0, 0})},
      {"leading blank rows and columns go into the first skip",
       {T, T, T, T, T, 7},
       3,
       2,
       bytesOf({0x42, 0x01, 1, 7, 0, 0})},  // 320 + 2
      {"colour 0 is opaque like any other",
       {0, T, 0},
       3,
       1,
       bytesOf({0, 0, 1, 0, 1, 0, 1, 0, 0, 0})},
      {"two runs in one row", {5, T, T, 6, 6}, 5, 1, bytesOf({0, 0, 1, 5, 2, 0, 2, 6, 6, 0, 0})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(authoring::encodeSprite(c.pixels, c.width, c.height), c.expected);
  }
}

TEST(SpriteEncoder, RunsLongerThan255SplitWithoutAZeroSkip) {
  // A full-width sprite: rows join on the 320-byte line into one span of 640 pixels.
  std::vector<int> pixels(640);
  for (int i = 0; i < 640; ++i) pixels[static_cast<std::size_t>(i)] = i % 200 + 1;
  const std::vector<uint8_t> out = authoring::encodeSprite(pixels, 320, 2);
  // Replay the records as the blitter would, onto a line of 640 bytes.
  std::vector<int> drawn(640, -1);
  std::size_t p = 0;
  long d = out[0] | out[1] << 8;
  p = 2;
  int records = 0;
  for (;;) {
    const int length = out[p++];
    ASSERT_LE(length, 255);
    for (int i = 0; i < length; ++i)
      drawn[static_cast<std::size_t>(d + i)] = out[p + static_cast<std::size_t>(i)];
    p += static_cast<std::size_t>(length);
    d += length;
    ++records;
    const int next = out[p] | out[p + 1] << 8;
    p += 2;
    if (next == 0) break;
    d = (d + next) & 0xFFFF;
    if (d >= 0x8000) d -= 0x10000;  // a skip of 65535 steps one byte back
  }
  EXPECT_EQ(p, out.size());
  EXPECT_EQ(records, 3);  // 255 + 254 + 131
  EXPECT_EQ(drawn, pixels);
}

TEST(SpriteLibrary, PackThenDecodeGivesTheCellsBack) {
  std::vector<SpriteCell> cells(3, blankCell());
  cells[0][0] = 9;
  cells[0][255] = 10;                                     // bottom-right corner
  for (int x = 0; x < 16; ++x) cells[2][7 * 16 + x] = x;  // a whole row, colour 0 included
  const std::vector<uint8_t> bytes = authoring::packSpriteLibrary(cells);
  EXPECT_EQ(bytes[0] | bytes[1] << 8, 6);  // three table entries, then sprite 0
  const authoring::DecodedLibrary decoded = authoring::decodeSpriteLibrary(bytes);
  EXPECT_TRUE(decoded.faults.empty());
  ASSERT_EQ(decoded.sprites.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(decoded.sprites[i], cells[i]) << "sprite " << i;
  EXPECT_EQ(authoring::packSpriteLibrary(decoded.sprites), bytes);
}

TEST(SpriteLibrary, DecoderReportsFaultsWithoutReadingOutside) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    std::string fault;
  };
  const Case cases[] = {
      {"empty file", {}, "too short for an offset table"},
      {"one byte", bytesOf({2}), "too short for an offset table"},
      {"offset past the end", bytesOf({9, 0}), "sprite 0: data runs past the end"},
      {"offset into the table", bytesOf({4, 0, 1, 0, 0, 0, 0, 0, 0}),
       "sprite 1: offset 1 points into the offset table"},
      {"run cut short", bytesOf({2, 0, 0, 0, 5, 1, 2}), "sprite 0: data runs past the end"},
      {"missing end marker", bytesOf({2, 0, 0, 0, 1, 7}), "sprite 0: data runs past the end"},
      {"run wider than the cell", bytesOf({2, 0, 10, 0, 8, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0}),
       "sprite 0: a run leaves its 16 x 16 cell (pixel 16, 0"},
      {"skip below the cell", bytesOf({2, 0, 0, 0x14, 1, 1, 0, 0}),
       "sprite 0: a run leaves its 16 x 16 cell (pixel 0, 16"},
      {"skip back before the origin", bytesOf({2, 0, 0xFF, 0xFF, 1, 1, 0, 0}),
       "a run leaves its 16 x 16 cell"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const authoring::DecodedLibrary decoded = authoring::decodeSpriteLibrary(c.bytes);
    ASSERT_FALSE(decoded.faults.empty());
    EXPECT_NE(decoded.faults.front().find(c.fault), std::string::npos) << decoded.faults.front();
  }
}

// `entries` table entries all pointing at one sprite made of `emptyRuns` records of no pixels,
// each followed by a skip of 1 (the bytes 00 01 00), then an ending empty run if `ended`.
std::vector<uint8_t> emptyRunChain(std::size_t entries, int emptyRuns, bool ended) {
  std::vector<uint8_t> bytes;
  const std::size_t start = 2 * entries;
  for (std::size_t n = 0; n < entries; ++n) {
    bytes.push_back(static_cast<uint8_t>(start & 0xFF));
    bytes.push_back(static_cast<uint8_t>(start >> 8));
  }
  bytes.insert(bytes.end(), {0, 0});  // first skip
  for (int i = 0; i < emptyRuns; ++i) bytes.insert(bytes.end(), {0, 1, 0});
  if (ended) bytes.insert(bytes.end(), {0, 0, 0});
  return bytes;
}

TEST(SpriteLibrary, ALibraryOverTheGamesLimitIsOneFaultAndIsNotDecoded) {
  // Every entry of a full table points at one long chain that never ends: decoded, each
  // would walk the whole chain and fault.
  const std::vector<uint8_t> bytes = emptyRunChain(32767, 2000, false);
  ASSERT_GT(bytes.size(), 65535u);
  const authoring::DecodedLibrary decoded = authoring::decodeSpriteLibrary(bytes);
  ASSERT_EQ(decoded.faults.size(), 1u);
  EXPECT_EQ(decoded.faults.front(), "library is 71536 bytes; the game loads at most 65535");
  EXPECT_TRUE(decoded.sprites.empty());
}

TEST(SpriteLibrary, ASpriteIsFollowedForAtMostTheRecordsACellCanNeed) {
  struct Case {
    int emptyRuns;  // before the ending one
    bool fault;
  };
  const Case cases[] = {
      {authoring::maxSpriteRecords - 1, false}, {authoring::maxSpriteRecords, true}, {20000, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.emptyRuns);
    const authoring::DecodedLibrary decoded =
        authoring::decodeSpriteLibrary(emptyRunChain(1, c.emptyRuns, true));
    ASSERT_EQ(decoded.sprites.size(), 1u);
    EXPECT_EQ(decoded.sprites[0], blankCell());
    if (!c.fault) {
      EXPECT_TRUE(decoded.faults.empty()) << decoded.faults.front();
      continue;
    }
    ASSERT_EQ(decoded.faults.size(), 1u);
    // The walk stops at the record past the bound: 2 table bytes, 2 of first skip, 3 a record.
    EXPECT_EQ(decoded.faults.front(),
              "sprite 0: more than 256 run records, more than a 16 x 16 sprite needs (offset " +
                  std::to_string(4 + 3 * authoring::maxSpriteRecords) + ")");
  }
}

TEST(SpriteLibrary, ManyFaultySpritesAreCountedAfterTheFirstFew) {
  // 2000 entries into one chain of empty runs as long as the rest of the 65535 bytes allow.
  const std::size_t entries = 2000;
  const int runs = static_cast<int>((65535 - 2 * entries - 2 - 3) / 3);
  const std::vector<uint8_t> bytes = emptyRunChain(entries, runs, true);
  ASSERT_LE(bytes.size(), 65535u);
  const authoring::DecodedLibrary decoded = authoring::decodeSpriteLibrary(bytes);
  EXPECT_EQ(decoded.sprites.size(), entries);
  ASSERT_EQ(decoded.faults.size(), static_cast<std::size_t>(authoring::maxSpriteFaults) + 1);
  for (int n = 0; n < authoring::maxSpriteFaults; ++n)
    EXPECT_EQ(decoded.faults[static_cast<std::size_t>(n)].rfind(
                  "sprite " + std::to_string(n) + ": more than 256 run records", 0),
              0u)
        << decoded.faults[static_cast<std::size_t>(n)];
  EXPECT_EQ(decoded.faults.back(), "... and " +
                                       std::to_string(entries - authoring::maxSpriteFaults) +
                                       " more sprites with faults");
}

TEST(SpriteLibrary, AValidHandMadeLayoutDecodes) {
  // Sprites stored out of order, and a skip of -1 that re-writes a pixel: still valid.
  const std::vector<uint8_t> bytes = bytesOf({10, 0, 4, 0,                               // table
                                              0,  0, 1, 9, 0, 0,                         // sprite 1
                                              0,  0, 2, 3, 4, 0xFF, 0xFF, 1, 5, 0, 0});  // sprite 0
  const authoring::DecodedLibrary decoded = authoring::decodeSpriteLibrary(bytes);
  ASSERT_TRUE(decoded.faults.empty()) << decoded.faults.front();
  ASSERT_EQ(decoded.sprites.size(), 2u);
  EXPECT_EQ(decoded.sprites[1][0], 9);
  EXPECT_EQ(decoded.sprites[0][0], 3);
  EXPECT_EQ(decoded.sprites[0][1], 5);  // the 4 written first, then 5 over it
  EXPECT_EQ(decoded.sprites[0][2], T);
}

}  // namespace
