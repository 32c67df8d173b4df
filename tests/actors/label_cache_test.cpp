// The label cache against drawing the labels afresh: the same frame bytes and textInk, frame
// after frame, whatever changes between them.
#include "actors/label_cache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actors/drawing.h"
#include "graphics/frame.h"
#include "graphics/text.h"

namespace actors {
namespace {

// Two frames holding the same busy picture, one drawn on straight, one through a cache.
struct Pair {
  std::vector<uint8_t> straight = std::vector<uint8_t>(graphics::frameBytes);
  std::vector<uint8_t> cached = std::vector<uint8_t>(graphics::frameBytes);
  graphics::Text straightText{straight.data()};
  graphics::Text cachedText{cached.data()};
  LabelCache cache;

  explicit Pair(uint8_t paper = 255) {
    straightText.textPaper = paper;
    cachedText.textPaper = paper;
  }
  void repaint(int seed) {
    for (int i = 0; i < graphics::frameBytes; ++i) {
      straight[i] = cached[i] = static_cast<uint8_t>(i * 7 + seed * 13 + i / 320);
    }
  }
  // Draws the label on both and says where the frames first differ, if they do.
  testing::AssertionResult draw(uint8_t slot, int16_t x, int16_t y, uint8_t colour,
                                std::string_view text) {
    straightText.textInk = cachedText.textInk = 123;
    drawLabel(straightText, x, y, colour, text);
    cache.draw(slot, cachedText, x, y, colour, text);
    if (straightText.textInk != cachedText.textInk)
      return testing::AssertionFailure() << "textInk " << int{cachedText.textInk};
    for (int i = 0; i < graphics::frameBytes; ++i) {
      if (straight[i] != cached[i]) {
        return testing::AssertionFailure() << "pixel (" << i % 320 << ", " << i / 320 << ") is "
                                           << int{cached[i]} << ", not " << int{straight[i]};
      }
    }
    return testing::AssertionSuccess();
  }
};

// Every glyph of the font, in runs of 24 characters.
std::vector<std::string> everyGlyph() {
  std::vector<std::string> runs;
  for (int c = 0; c < 256; c += 24) {
    std::string run;
    for (int k = c; k < std::min(c + 24, 256); ++k) run.push_back(static_cast<char>(k));
    runs.push_back(run);
  }
  return runs;
}

// Places inside the frame, at the clamps, where the outline leaves the room view, and where
// drawing clips or folds (a label wider than the room view cut at the frame's left edge,
// labels low enough to run past the frame's end or to fold under the renderer's mod 256).
TEST(LabelCache, DrawsWhatDrawingDoesEverywhere) {
  struct Case {
    int16_t x, y;
    uint8_t colour;
    std::string text;
    uint8_t paper = 255;
  };
  std::vector<Case> cases = {
      {80, 32, 9, "Gandalf"},
      {0, 0, 5, "Twin"},                            // clamped to the room view's top left
      {200, 100, 14, "I'm to old for this job !"},  // clamped to its right edge
      {-40, 200, 0, "black"},
      {60, 60, 8, "the outline's own grey"},
      {60, 60, 255, "ink 255"},
      {96, 40, 14, std::string(40, 'M')},   // wider than the room view
      {96, 40, 14, std::string(70, 'W')},   // past the frame's left edge
      {96, 40, 14, std::string(255, '.')},  // the longest text
      {100, 186, 3, "past the last row"},
      {100, 188, 3, "gone"},
      {100, 258, 3, "folded"},  // rows 253 to 255, then 0
      {100, 262, 3, "folded"},  // one row down: the fold takes the outline's top row
      {100, 60, 3, "paper drawn", 40},
      {100, 60, 3, "", 255},
  };
  for (const std::string& run : everyGlyph()) cases.push_back({90, 80, 11, run});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << " \"" << c.text << "\"");
    Pair pair(c.paper);
    pair.repaint(1);
    EXPECT_TRUE(pair.draw(1, c.x, c.y, c.colour, c.text));
    // Again from what the cache kept, somewhere else on another picture.
    pair.repaint(2);
    EXPECT_TRUE(pair.draw(1, static_cast<int16_t>(c.x + 3), static_cast<int16_t>(c.y + 2), c.colour,
                          c.text));
  }
}

// A run of frames as the game draws them: two actors' labels revealed a character a frame
// while they walk, then changed in every way a label can change, each frame on a fresh picture.
TEST(LabelCache, FollowsEveryChangeFromFrameToFrame) {
  const std::string job = "I'm to old for this job !";
  const std::string got = "Got it !";
  struct Frame {
    uint8_t slot;
    int16_t x, y;
    uint8_t colour;
    std::string text;
  };
  std::vector<Frame> frames;
  for (size_t n = 1; n <= job.size(); ++n) {
    frames.push_back({2, static_cast<int16_t>(40 + n), 50, 9, job.substr(0, n)});
    frames.push_back({3, 120, static_cast<int16_t>(100 - n), 5, got.substr(0, n)});
  }
  const Frame changes[] = {
      {2, 60, 50, 9, job},              // unchanged
      {2, 60, 50, 10, job},             // another colour
      {2, 60, 50, 10, "grrr"},          // another text
      {2, 60, 50, 10, "grrx"},          // the same length
      {2, 60, 50, 10, "grr"},           // cut short
      {2, 60, 50, 10, "grrr... well"},  // grown by several at once
      {3, 60, 50, 5, "Got it !"},       // the other slot, unchanged all along
      {2, 60, 50, 10, ""},              // nothing to say
      {2, 60, 50, 10, "g"},
      {2, -90, 50, 10, std::string(60, 'M')},  // cut at the frame's edge: drawn straight
      {2, 60, 50, 10, std::string(60, 'M').substr(0, 20)},
      {2, 60, 257, 10, "grrr"},  // folded: drawn straight
      {2, 60, 50, 10, "grrr"},
      {200, 60, 50, 10, "grrr"},  // a slot past the table: drawn straight
  };
  frames.insert(frames.end(), std::begin(changes), std::end(changes));
  Pair pair;
  for (size_t i = 0; i < frames.size(); ++i) {
    const Frame& f = frames[i];
    SCOPED_TRACE(testing::Message() << "frame " << i << ": \"" << f.text << "\"");
    pair.repaint(static_cast<int>(i));
    ASSERT_TRUE(pair.draw(f.slot, f.x, f.y, f.colour, f.text));
  }
}

}  // namespace
}  // namespace actors
