// Actor drawing: the depth sort, the sprites chosen and placed, the speech labels.
#include "actors/drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <string>
#include <vector>

#include "actors/start_table.h"
#include "graphics/builtin_font.h"
#include "graphics/frame.h"
#include "graphics/sprite_library.h"
#include "graphics/text.h"
#include "hosts/headless/headless_host.h"
#include "platform/machine.h"
#include "support/test_level.h"

namespace actors {
namespace {

constexpr uint8_t background = 77;
constexpr int spriteCount = 28;

// Sprite n is a solid 16 x 16 square of colour squareColour(n).
constexpr uint8_t squareColour(int n) {
  return static_cast<uint8_t>(100 + n);
}

std::vector<uint8_t> squareLibrary() {
  std::vector<uint8_t> file;
  auto put16 = [&file](int v) {
    file.push_back(static_cast<uint8_t>(v));
    file.push_back(static_cast<uint8_t>(v >> 8));
  };
  constexpr int spriteBytes = 2 + 16 * (1 + 16 + 2);
  for (int n = 0; n < spriteCount; ++n) put16(2 * spriteCount + n * spriteBytes);
  for (int n = 0; n < spriteCount; ++n) {
    put16(0);
    for (int r = 0; r < 16; ++r) {
      file.push_back(16);
      file.insert(file.end(), 16, squareColour(n));
      put16(r == 15 ? 0 : 320 - 16);
    }
  }
  return file;
}

// Frame pixel (x, y) of a 64000-byte frame.
std::size_t at(int x, int y) {
  return static_cast<std::size_t>(y) * 320 + x;
}

// Ink pixels of `text` drawn at (x, y), decoded from the font's row bytes.
std::vector<bool> inkOf(const std::string& text, int x, int y) {
  std::vector<bool> ink(64000, false);
  int pen = x;
  for (const char ch : text) {
    const uint8_t* glyph = graphics::builtinFont.data() + 8 * static_cast<uint8_t>(ch);
    for (int r = 0; r < 7; ++r) {
      const int width = std::bit_width(glyph[r]) - 1;
      for (int k = 0; k < width; ++k)
        if (glyph[r] >> k & 1) ink[at(pen + k, y + r)] = true;
    }
    pen += glyph[7] & 0x7F;
  }
  return ink;
}

class DrawingTest : public ::testing::Test {
 protected:
  DrawingTest() {
    testing_support::writeFile(dir.path() / "SPRITELIB.DAT", squareLibrary());
    EXPECT_TRUE(sprites.loadSpriteLibrary("SPRITELIB.DAT"));
    sprites.setSpriteOrigin(frame.data(), graphics::roomViewOrigin);
    text.textSurface = frame.data();
    text.textPaper = 255;
    // Every actor starts outside the room on screen, with no speech.
    for (uint8_t i = 1; i <= 4; ++i) actors.construct<Actor>(i, 1, 0, 0, 0, 0);
    world.frame.currentRoomCol = 13;
    world.sprites = &sprites;
    world.text = &text;
  }

  Actor& place(uint8_t index, int16_t spriteBase, int16_t roomCol, int16_t roomRow, int16_t x,
               int16_t y, const char* speech = "", uint8_t speechColor = 15) {
    Actor& a = actors.construct<Actor>(index, spriteBase, roomCol, roomRow, x, y);
    a.speech.assign(speech);
    a.speechColor = speechColor;
    return a;
  }
  // What restoreBackground does before each frame's drawing.
  void clearFrame() { std::fill(frame.begin(), frame.end(), background); }
  void draw() { drawActors(actors, world); }
  std::vector<uint8_t> order() const {
    std::vector<uint8_t> o;
    for (int16_t p = 1; p <= drawCount; ++p) o.push_back(drawOrder[p]);
    return o;
  }
  std::vector<int32_t> keys(int n) {
    std::vector<int32_t> k;
    for (int i = 1; i <= n; ++i) k.push_back(actors[static_cast<uint8_t>(i)].depthKey);
    return k;
  }
  // The changed pixels lie inside the 16 x 16 sprite box at room position (x, y).
  bool changedOnlyInBox(int x, int y) const {
    for (int i = 0; i < 64000; ++i) {
      const int fx = i % 320 - 5 - x, fy = i / 320 - 8 - y;
      const bool inBox = fx >= 0 && fx < 16 && fy >= 0 && fy < 16;
      if (frame[i] != background && !inBox) return false;
    }
    return true;
  }
  // The leftmost column and the topmost row holding `colour`, or -1.
  int leftmost(uint8_t colour) const {
    int best = -1;
    for (int i = 0; i < 64000; ++i)
      if (frame[i] == colour && (best < 0 || i % 320 < best)) best = i % 320;
    return best;
  }
  int topmost(uint8_t colour) const {
    const auto it = std::find(frame.begin(), frame.end(), colour);
    return it == frame.end() ? -1 : static_cast<int>((it - frame.begin()) / 320);
  }

  testing_support::TempDir dir;
  hosts::HeadlessHost host;
  platform::Machine machine{host, {.currentDirectory = dir.path()}};
  graphics::SpriteLibrary sprites{machine};
  graphics::Text text{machine.vga().memory()};
  // Exactly one frame long, so that AddressSanitizer sees a write past its end.
  std::vector<uint8_t> frame = std::vector<uint8_t>(64000, background);
  ActorTable actors;
  World world;  // drawing needs no map, controls, random draws or fatal error
  DrawOrder& drawOrder = world.drawOrder;
  uint8_t& drawCount = world.frame.drawCount;
  int16_t& currentRoomCol = world.frame.currentRoomCol;
  int16_t& currentRoomRow = world.frame.currentRoomRow;
};

TEST_F(DrawingTest, PartitionAndSortExchangeKeysByPositionAndNeverEqualOnes) {
  struct Case {
    const char* what;
    std::vector<int32_t> keys;
    std::vector<int32_t> partitionedKeys;
    std::vector<uint8_t> partitionedOrder;
    int16_t i, j;
    std::vector<int32_t> sortedKeys;
    std::vector<uint8_t> sortedOrder;
  };
  const Case cases[] = {
      {"pivot 20 at position 2",
       {50, 20, 30},
       {20, 50, 30},
       {2, 1, 3},
       2,
       1,
       {20, 30, 50},
       {2, 3, 1}},
      {"equal keys", {40, 40, 40}, {40, 40, 40}, {1, 2, 3}, 3, 1, {40, 40, 40}, {1, 2, 3}},
      {"four, two equal",
       {7, 9, 7, 1},
       {7, 1, 7, 9},
       {1, 4, 3, 2},
       4,
       3,
       {1, 7, 7, 9},
       {4, 1, 3, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int n = static_cast<int>(c.keys.size());
    for (int16_t p = 1; p <= n; ++p) {
      drawOrder[p] = static_cast<uint8_t>(p);
      actors[static_cast<uint8_t>(p)].depthKey = c.keys[p - 1];
    }
    drawCount = static_cast<uint8_t>(n);
    const PartitionEnds ends = partitionDepth(actors, drawOrder, 1, static_cast<int16_t>(n));
    EXPECT_EQ(keys(n), c.partitionedKeys);
    EXPECT_EQ(order(), c.partitionedOrder);
    EXPECT_EQ(ends.i, c.i);
    EXPECT_EQ(ends.j, c.j);
    for (int16_t p = 1; p <= n; ++p) {
      drawOrder[p] = static_cast<uint8_t>(p);
      actors[static_cast<uint8_t>(p)].depthKey = c.keys[p - 1];
    }
    sortDepth(actors, drawOrder, 1, static_cast<int16_t>(n));
    EXPECT_EQ(keys(n), c.sortedKeys);
    EXPECT_EQ(order(), c.sortedOrder);
  }
}

TEST_F(DrawingTest, SortDepthOrdersEveryArrangementOfThreeAndFourKeys) {
  // Keys beyond the 16-bit range on both sides, and repeats.
  constexpr int32_t values[4] = {-40000, 0, 31136, 36784};
  for (int16_t n = 3; n <= 4; ++n) {
    const int arrangements = n == 3 ? 64 : 256;
    for (int code = 0; code < arrangements; ++code) {
      std::vector<int32_t> original;
      for (int p = 0, rest = code; p < n; ++p, rest /= 4) original.push_back(values[rest % 4]);
      SCOPED_TRACE(testing::PrintToString(original));
      for (int16_t p = 1; p <= n; ++p) {
        drawOrder[p] = static_cast<uint8_t>(p);
        actors[static_cast<uint8_t>(p)].depthKey = original[p - 1];
      }
      sortDepth(actors, drawOrder, 1, static_cast<int16_t>(n));
      std::vector<int32_t> sorted = original;
      std::sort(sorted.begin(), sorted.end());
      ASSERT_EQ(keys(n), sorted);
      // drawOrder names every actor once, and the key at each position is its actor's own.
      std::vector<bool> seen(n + 1, false);
      for (int16_t p = 1; p <= n; ++p) {
        const uint8_t a = drawOrder[p];
        ASSERT_TRUE(a >= 1 && a <= n && !seen[a]);
        seen[a] = true;
        EXPECT_EQ(original[a - 1], actors[static_cast<uint8_t>(p)].depthKey);
      }
    }
  }
}

TEST_F(DrawingTest, FirstFrameSortsByTheConstructorKeys) {
  // The start-up actors: the hero and the scripted character in room (13, 0), the twin in
  // room (0, 0), the boomerang waiting.
  createStartActors(actors);
  ASSERT_EQ(keys(4), (std::vector<int32_t>{45, 93, 16, 0}));
  draw();
  EXPECT_EQ(order(), (std::vector<uint8_t>{3, 1, 2}));
  // Every actor taking part has its new key, drawn or not; the boomerang takes no part.
  EXPECT_EQ(keys(4), (std::vector<int32_t>{16, 32, 16, 0}));
  EXPECT_EQ(frame[at(5 + 32, 8 + 16)], squareColour(2));
  EXPECT_EQ(frame[at(5 + 80, 8 + 32)], squareColour(14));
  EXPECT_EQ(frame[at(5 + 16, 8 + 16)], background);  // the twin is not in the room
  // The next frame sorts by those keys: 16, 32, 16 by position.
  clearFrame();
  draw();
  EXPECT_EQ(order(), (std::vector<uint8_t>{1, 3, 2}));
}

TEST_F(DrawingTest, TheLowerActorCoversTheHigherFromTheFrameAfterItsKeyChanged) {
  // Boxes at y 16 and y 24 overlap in rows 24 to 31 of the room.
  place(1, 1, 13, 0, 64, 24);
  place(2, 13, 13, 0, 64, 16);
  const std::size_t overlap = at(5 + 64 + 8, 8 + 28);
  // Actor 1 has just moved down from y 8: sorted by its old key, it is drawn first.
  actors[1].depthKey = 8;
  actors[2].depthKey = 16;
  draw();
  EXPECT_EQ(order(), (std::vector<uint8_t>{3, 1, 2}));  // actor 3, elsewhere, has key 0
  EXPECT_EQ(frame[overlap], squareColour(14));
  clearFrame();
  draw();
  EXPECT_EQ(order(), (std::vector<uint8_t>{3, 2, 1}));
  EXPECT_EQ(frame[overlap], squareColour(2));
}

TEST_F(DrawingTest, SpriteNumberFollowsFacingAndWalkingFrame) {
  struct Case {
    int16_t spriteBase, facing, animStep;
    uint16_t number;
  };
  const Case cases[] = {
      {1, 0, 0, 2}, {1, 0, 1, 1},  {1, 0, 2, 2},   {1, 0, 3, 3},   {1, 1, 0, 5},
      {1, 2, 1, 7}, {1, 3, 3, 12}, {13, 3, 2, 23}, {13, 2, 0, 20}, {25, 0, 3, 27},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.spriteBase << " facing " << c.facing << " step " << c.animStep);
    clearFrame();
    Actor& a = place(1, c.spriteBase, 13, 0, 96, 48);
    a.facing = c.facing;
    a.animStep = c.animStep;
    EXPECT_EQ(spriteNumber(a), c.number);
    draw();
    // Sprite (x, y) is frame pixel (5 + x, 8 + y).
    EXPECT_EQ(frame[at(5 + 96, 8 + 48)], squareColour(c.number));
    EXPECT_EQ(frame[at(5 + 96 + 15, 8 + 48 + 15)], squareColour(c.number));
    EXPECT_TRUE(changedOnlyInBox(96, 48));
  }
}

TEST_F(DrawingTest, LabelPlaceCentresThenClamps) {
  struct Case {
    const char* what;
    int16_t x, y;
    uint16_t width;
    int16_t placedX, placedY;
  };
  const Case cases[] = {
      {"centred about x + 8", 32, 16, 47, 17, 11},
      {"a single letter", 32, 16, 6, 37, 11},
      {"left clamp", 0, 16, 40, 5, 11},
      {"right clamp", 192, 16, 40, 173, 11},
      {"top clamp", 32, 0, 40, 20, 8},
      {"no bottom clamp", 96, 160, 135, 37, 155},
      {"wider than the room view: the right clamp wins", 96, 16, 220, -7, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LabelPlace p = labelPlace(c.x, c.y, c.width);
    EXPECT_EQ(p.x, c.placedX);
    EXPECT_EQ(p.y, c.placedY);
  }
}

TEST_F(DrawingTest, LabelsAreDrawnAtTheirClampedPlaces) {
  // "Wizards" is 40 pixels wide; its "W" has ink in the first column of its top row.
  struct Case {
    const char* what;
    int16_t x, y;
    int textX, textY;
  };
  const Case cases[] = {
      {"left clamp: the outline leaves the room view", 0, 16, 5, 11},
      {"right clamp", 192, 16, 173, 11},
      {"top clamp", 32, 0, 20, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clearFrame();
    drawLabel(text, c.x, c.y, 9, "Wizards");
    EXPECT_EQ(leftmost(9), c.textX);
    EXPECT_EQ(topmost(9), c.textY);
    EXPECT_EQ(frame[at(c.textX, c.textY)], 9);
    EXPECT_EQ(frame[at(c.textX - 1, c.textY)], 0);
    EXPECT_EQ(frame[at(c.textX - 1, c.textY - 1)], 8);
    EXPECT_EQ(text.textInk, 9);  // left at the label's colour
  }
}

TEST_F(DrawingTest, OutlineIsBlackOnTheSidesAndDarkGreyOnlyOnTheDiagonals) {
  drawLabel(text, 100, 60, 14, "Got it !");
  const LabelPlace p = labelPlace(100, 60, text.textWidth(core::ShortString("Got it !")));
  const std::vector<bool> ink = inkOf("Got it !", p.x, p.y);
  auto inkAt = [&ink](int x, int y) { return ink[at(x, y)]; };
  int sides = 0, diagonals = 0;
  for (int y = 1; y < 199; ++y) {
    for (int x = 1; x < 319; ++x) {
      uint8_t expected = background;
      if (inkAt(x, y)) {
        expected = 14;
      } else if (inkAt(x - 1, y) || inkAt(x + 1, y) || inkAt(x, y - 1) || inkAt(x, y + 1)) {
        expected = 0;
        ++sides;
      } else if (inkAt(x - 1, y - 1) || inkAt(x + 1, y - 1) || inkAt(x - 1, y + 1) ||
                 inkAt(x + 1, y + 1)) {
        expected = 8;
        ++diagonals;
      }
      ASSERT_EQ(frame[at(x, y)], expected) << "at (" << x << ", " << y << ")";
    }
  }
  EXPECT_GT(sides, 0);
  EXPECT_GT(diagonals, 0);
}

TEST_F(DrawingTest, LabelIsRevealedOneCharacterPerDrawnFrameAndReCentred) {
  Actor& hero = place(1, 1, 13, 0, 32, 16, "The Hero", 2);
  // Where the text starts as "T", "Th", ... "The Hero" are shown, then stays.
  const int starts[] = {37, 35, 32, 29, 26, 23, 20, 17, 17, 17};
  for (int f = 0; f < 10; ++f) {
    SCOPED_TRACE(testing::Message() << "frame " << f + 1);
    clearFrame();
    draw();
    EXPECT_EQ(hero.speechShown, std::min(f + 1, 8));
    // The "T" has ink across its top row: five pixels, with the outline round them.
    const int x = starts[f];
    EXPECT_EQ(leftmost(2), x);
    EXPECT_EQ(topmost(2), 11);
    EXPECT_EQ(frame[at(x, 11)], 2);
    EXPECT_EQ(frame[at(x + 4, 11)], 2);
    EXPECT_EQ(frame[at(x - 1, 11)], 0);
    EXPECT_EQ(frame[at(x, 10)], 0);
    EXPECT_EQ(frame[at(x - 1, 10)], 8);
  }
  // "T" alone, at x + 5: its last column is paper, so the outline closes it at x + 5 + 5.
  hero.speechShown = 0;
  clearFrame();
  draw();
  EXPECT_EQ(frame[at(32 + 5 + 5, 11)], 0);
  EXPECT_EQ(frame[at(32 + 5 + 6, 11)], background);
}

TEST_F(DrawingTest, NoLabelForEmptySpeechAndNothingForAnActorElsewhere) {
  struct Case {
    const char* what;
    int16_t roomCol, roomRow;
    const char* speech;
    uint8_t speechShown;
    bool drawn;
  };
  const Case cases[] = {
      {"empty speech in the room: the sprite alone", 13, 0, "", 3, true},
      {"speech in the room to the right", 26, 0, "Twin", 2, false},
      {"speech in the room below", 13, 11, "Twin", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clearFrame();
    Actor& a = place(2, 13, c.roomCol, c.roomRow, 48, 64, c.speech);
    a.speechShown = c.speechShown;
    draw();
    EXPECT_EQ(a.speechShown, c.speechShown);
    EXPECT_EQ(a.depthKey, c.roomRow * 176 + 64);
    EXPECT_TRUE(changedOnlyInBox(48, 64));
    EXPECT_EQ(frame[at(5 + 48, 8 + 64)], c.drawn ? squareColour(14) : background);
  }
}

TEST_F(DrawingTest, BoomerangIsDrawnOnlyWhileFlyingInTheRoom) {
  struct Case {
    const char* what;
    uint8_t drawCount;
    int16_t roomCol;
    bool drawn;
    int32_t key;
  };
  const Case cases[] = {
      {"not flying", 3, 13, false, 13 + 40},  // takes no part: keeps its constructor key
      {"flying in the room", 4, 13, true, 72},
      {"flying in the next room", 4, 26, false, 72},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clearFrame();
    place(4, 25, c.roomCol, 0, 40, 72);
    drawCount = c.drawCount;
    draw();
    EXPECT_EQ(actors[4].depthKey, c.key);
    EXPECT_TRUE(changedOnlyInBox(40, 72));  // its speech is empty: no label
    EXPECT_EQ(frame[at(5 + 40, 8 + 72)], c.drawn ? squareColour(26) : background);
  }
}

TEST_F(DrawingTest, DepthKeysOfTheBottomRoomsDoNotOverflow) {
  // roomRow 209 x 176 is past 32767: in 16 bits this key would sort before the others.
  place(1, 1, 13, 209, 32, 0);
  place(2, 1, 13, 176, 32, 160);
  place(3, 1, 13, 0, 32, 0);
  draw();
  EXPECT_EQ(keys(3), (std::vector<int32_t>{36784, 31136, 0}));
  draw();
  EXPECT_EQ(order(), (std::vector<uint8_t>{3, 2, 1}));
}

TEST_F(DrawingTest, LabelWiderThanTheRoomViewIsCutAtTheFrameEdge) {
  for (const int letters : {40, 255}) {
    SCOPED_TRACE(letters);
    clearFrame();
    // 6 pixels a letter: right-clamped to start 27 (or 1317) pixels left of the frame, so the
    // visible part is the same; the "M" starting at column 3 has ink in columns 3 and 7.
    drawLabel(text, 96, 40, 14, std::string(letters, 'M'));
    EXPECT_EQ(frame[at(3, 35)], 14);
    EXPECT_EQ(frame[at(7, 35)], 14);
    EXPECT_EQ(frame[at(1, 35)], 14);  // the "M" before it, cut at column 0
    // Nothing wraps round into the end of a row, and nothing lands right of the outline.
    for (int y = 0; y < 200; ++y)
      for (int x = 214; x < 320; ++x) ASSERT_EQ(frame[at(x, y)], background) << x << ", " << y;
  }
}

}  // namespace
}  // namespace actors
