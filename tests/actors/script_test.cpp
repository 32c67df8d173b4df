// The base actor's think: the script language on a free map, and the random walk.
#include "actors/actor.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "actors/start_table.h"
#include "support/actor_world.h"

namespace actors {
namespace {

using testing_support::ActorWorld;
using testing_support::FatalError;
using testing_support::testRoomCol;
using testing_support::testRoomRow;

// Drives an actor one think per frame and compares its fields with frame-by-frame expectations.
// play() makes the list of snapshots, in which index and frame number agree. In the script tests
// scriptPos is the position, counted from 1, of the last character used, or 0 once the script has
// started over. A number sets scriptWait, which goes down only in thinks that find no walk under
// way, and the character after the number, its companion, acts during that pause. The random walk
// has no script and takes its numbers from a queue in the test world.
TEST(ScriptDecisions, WhatACharacterDoesWhereACommandStarts) {
  const std::pair<char, CommandStart> cases[] = {
      {'1', CommandStart::number}, {'5', CommandStart::number}, {'9', CommandStart::number},
      {'0', CommandStart::single}, {'"', CommandStart::text},   {'r', CommandStart::single},
      {'-', CommandStart::single}, {' ', CommandStart::single}, {'R', CommandStart::single},
  };
  for (const auto& [c, start] : cases) {
    SCOPED_TRACE(c);
    EXPECT_EQ(commandStart(static_cast<uint8_t>(c)), start);
  }
}

// The sign gives the direction, negative for left and up. Four steps of 4 pixels make one 16-pixel
// tile, so a walk letter takes four frames.
TEST(ScriptDecisions, WalkLetters) {
  struct Case {
    char c;
    bool horizontal;
    int16_t steps;
  };
  const Case cases[] = {{'u', false, -4}, {'d', false, 4}, {'l', true, -4}, {'r', true, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.c);
    const WalkSteps w = walkSteps(static_cast<uint8_t>(c.c));
    EXPECT_EQ(w.horizontal, c.horizontal);
    EXPECT_EQ(w.steps, c.steps);
  }
  // Zero steps is the answer for a character that is no walk letter, capitals included; the axis
  // is not checked then.
  for (const char c : {'U', 'R', 'x', '5', '"', '-', '\0'}) {
    SCOPED_TRACE(c);
    EXPECT_EQ(walkSteps(static_cast<uint8_t>(c)).steps, 0);
  }
}

// Values copied out of the actor, the speech into a string of its own, so that later thinks leave
// the earlier frames as they were.
struct Snapshot {
  int16_t roomCol, x, y;
  std::string speech;
  uint8_t scriptPos, scriptWait;
  int16_t stepsX, stepsY, facing, animStep;
};

Snapshot snapshot(const Actor& a) {
  return {.roomCol = a.roomCol,
          .x = a.x,
          .y = a.y,
          .speech = std::string(a.speech.view()),
          .scriptPos = a.scriptPos,
          .scriptWait = a.scriptWait,
          .stepsX = a.stepsX,
          .stepsY = a.stepsY,
          .facing = a.facing,
          .animStep = a.animStep};
}

// Frame k's state after the k-th think is at index k.
std::vector<Snapshot> play(ActorWorld& w, Actor& a, int frames) {
  // The state before the first think goes in first, so the list has frames + 1 entries and s[k -
  // 1] is valid from frame 1 on.
  std::vector<Snapshot> states{snapshot(a)};
  for (int k = 1; k <= frames; ++k) {
    a.think(w.world);
    states.push_back(snapshot(a));
  }
  return states;
}

// A pause of n that does not walk takes n + 1 frames: the 40 set at frame 1 is 0 at frame 41, and
// the next command runs at frame 42.
TEST(Script, BuiltInTimeline) {
  ActorWorld w;
  Actor a(13, testRoomCol, testRoomRow, 80, 32);
  a.script.assign(builtinScript);
  // The frame numbers below hold for this one script, so another length ends the test here.
  ASSERT_EQ(a.script.length(), 102);
  const std::vector<Snapshot> s = play(w, a, 239);

  // Where the character walks: the frames of each walk and its direction.
  struct Walk {
    // Both end frames belong to the walk, and dx and dy are pixels per frame. The pause of 4 set
    // at frame 128 walks 4 + 1 tiles: frames 128 to 147 are 20 moves of 4 pixels, 80 in all.
    int first, last, dx, dy;
  };
  const Walk walks[] = {{54, 77, 4, 0},    {128, 147, 0, 4}, {148, 151, 4, 0}, {186, 209, -4, 0},
                        {210, 229, 0, -4}, {230, 233, 4, 0}, {234, 237, 0, 4}};
  for (int k = 1; k <= 239; ++k) {
    SCOPED_TRACE(testing::Message() << "frame " << k);
    // Outside the listed walks the expected move stays 0, so a stray step during a pause or a text
    // fails as well.
    int dx = 0, dy = 0;
    for (const Walk& walk : walks)
      if (k >= walk.first && k <= walk.last) dx = walk.dx, dy = walk.dy;
    EXPECT_EQ(s[k].x - s[k - 1].x, dx);
    EXPECT_EQ(s[k].y - s[k - 1].y, dy);
  }
  EXPECT_EQ(s[77].x, 80 + 6 * 16);  // six tiles right in frames 54-77

  // What it says, from the frame of each text on.
  const std::pair<int, const char*> texts[] = {
      {42, "grrr"},      {78, "well..."}, {100, "Nothing here..."},          {127, ""},
      {163, "Got it !"}, {185, ""},       {238, "I'm to old for this job !"}};
  for (int k = 1; k <= 239; ++k) {
    SCOPED_TRACE(testing::Message() << "frame " << k);
    // The entries are in rising frame order and the last one reached wins, so frame 90 expects
    // "well...". A text stays until the next one replaces it, and before frame 42 nothing is said.
    std::string said;
    for (const auto& [from, text] : texts)
      if (k >= from) said = text;
    EXPECT_EQ(s[k].speech, said);
  }

  // The pauses set by each number, and the first one counting down a frame at a time.
  const std::pair<int, int> pauses[] = {{1, 40},   {43, 10}, {54, 5},   {79, 20},
                                        {101, 25}, {128, 4}, {152, 10}, {164, 20},
                                        {186, 5},  {210, 4}, {239, 40}};
  for (const auto& [k, wait] : pauses) {
    SCOPED_TRACE(testing::Message() << "frame " << k);
    EXPECT_EQ(s[k].scriptWait, wait);
  }
  for (int k = 2; k <= 41; ++k) EXPECT_EQ(s[k].scriptWait, 41 - k) << "frame " << k;
  // The companion r walks again at each idle think of its pause: 5 at frames 54-57, then
  // counted down at 58, 62, 66, 70 and 74.
  for (int k = 54; k <= 77; ++k) EXPECT_EQ(s[k].scriptWait, 5 - (k - 54) / 4) << "frame " << k;

  EXPECT_EQ(s[1].scriptPos, 3);  // on the companion '-'
  // The script's whole length: its last character is used up, and the next think begins at the
  // front again.
  EXPECT_EQ(s[238].scriptPos, 102);
  EXPECT_EQ(s[239].scriptPos, 3);    // started over
  // Frames 1 and 239 both open a cycle. The walks between them add up to 6 + 1 - 6 + 1 = 2 tiles
  // across and 5 - 5 + 1 = 1 tile down.
  EXPECT_EQ(s[239].x - s[1].x, 32);  // a cycle: two tiles right, one down
  EXPECT_EQ(s[239].y - s[1].y, 16);
}

// Compares each frame of the second cycle, 239 to 476, with the one 238 later. The last index read
// is 714, which is also the last state recorded. Only the position may differ, by the two tiles
// right and one down that a cycle covers.
TEST(Script, BuiltInScriptRepeatsEvery238Frames) {
  ActorWorld w;
  Actor a(13, testRoomCol, testRoomRow, 16, 16);  // room enough for three cycles
  a.script.assign(builtinScript);
  const std::vector<Snapshot> s = play(w, a, 3 * 238);
  // From the second cycle on: the first begins with no speech, the others with the last text
  // until "grrr" replaces it.
  for (int k = 239; k <= 2 * 238; ++k) {
    SCOPED_TRACE(testing::Message() << "frame " << k);
    const Snapshot& first = s[k];
    const Snapshot& again = s[k + 238];
    EXPECT_EQ(again.x, first.x + 32);
    EXPECT_EQ(again.y, first.y + 16);
    EXPECT_EQ(again.speech, first.speech);
    EXPECT_EQ(again.scriptPos, first.scriptPos);
    EXPECT_EQ(again.scriptWait, first.scriptWait);
    EXPECT_EQ(again.stepsX, first.stepsX);
    EXPECT_EQ(again.stepsY, first.stepsY);
    EXPECT_EQ(again.facing, first.facing);
    EXPECT_EQ(again.animStep, first.animStep);
  }
}

TEST(Script, NumbersCompanionsAndTexts) {
  // The actor starts at (96, 80); the wall, where a case has one, is the cell to its right.
  struct Expect {
    // Index into the recorded states. The entries of a case must be in rising order, because the
    // last one's frame decides how many thinks are played.
    int frame;
    int16_t x, y;
    // With "5r" the walk of frames 1 to 4 leaves the position at 2 and the wait at 5. Frame 5
    // finds the script at its end: the position becomes 0, the wait 4, and nothing walks until the
    // 5 is read again at frame 10.
    uint8_t scriptPos, scriptWait;
    std::string speech;
  };
  // Each case gets a fresh world and actor. In "2r-" the companion walks in frames 1-4, 5-8 and
  // 9-12 while the wait is 2, 1 and 0, taking x from 96 to 144; frame 13 moves on to the '-'.
  struct Case {
    const char* name;
    std::string script;
    bool wallRight;
    std::vector<Expect> expects;
  };
  // One quote and 254 letters make 255 characters, the highest position a uint8_t can hold. The
  // search for the closing quote has to stop there, as one step more would wrap to 0.
  const std::string longText = "\"" + std::string(254, 'a');
  // The same length with the number last: frame 255 has position 255 and wait 7, and frame 256 has
  // position 0 and wait 6, with no companion taken from beyond the end.
  const std::string longPause = std::string(254, '-') + "7";
  // clang-format off
  const Case cases[] = {
      {"255 pauses 255 idle thinks", "255-\"a\"", false,
       {{1, 96, 80, 4, 255, ""}, {256, 96, 80, 4, 0, ""}, {257, 96, 80, 7, 0, "a"}}},
      {"a number and its pause", "5-\"a\"", false,
       {{1, 96, 80, 2, 5, ""}, {6, 96, 80, 2, 0, ""}, {7, 96, 80, 5, 0, "a"}}},
      {"a zero in front of a number delays it by one frame", "05-\"a\"", false,
       {{1, 96, 80, 1, 0, ""}, {2, 96, 80, 3, 5, ""}, {7, 96, 80, 3, 0, ""}, {8, 96, 80, 6, 0, "a"}}},
      {"a walk letter as companion walks value + 1 tiles", "2r-", false,
       {{4, 112, 80, 2, 2, ""}, {5, 116, 80, 2, 1, ""}, {12, 144, 80, 2, 0, ""}, {13, 144, 80, 3, 0, ""}}},
      {"a script ending on a companion walks one tile per cycle", "5r", false,
       {{4, 112, 80, 2, 5, ""}, {5, 112, 80, 0, 4, ""}, {9, 112, 80, 0, 0, ""}, {10, 116, 80, 2, 5, ""}}},
      {"a quote as companion opens no text", "1\"r\"x\"", false,
       {{1, 96, 80, 2, 1, ""}, {2, 96, 80, 2, 0, ""}, {6, 112, 80, 3, 0, ""}, {7, 112, 80, 6, 0, "x"}}},
      {"digits and walk letters in a text are only text", "\"5r\"-", false,
       {{1, 96, 80, 4, 0, "5r"}, {2, 96, 80, 5, 0, "5r"}}},
      {"the empty text empties the speech", "\"ab\"\"\"", false,
       {{1, 96, 80, 4, 0, "ab"}, {2, 96, 80, 6, 0, ""}}},
      {"a walk letter alone walks on without end", "d", false,
       {{4, 96, 96, 1, 0, ""}, {5, 96, 100, 1, 0, ""}, {8, 96, 112, 1, 0, ""}}},
      {"a blocked walk ends at once and the script goes on", "r\"a\"", true,
       {{1, 96, 80, 1, 0, ""}, {2, 96, 80, 4, 0, "a"}}},
      {"a number cut short by the end has no companion", "12", false,
       {{1, 96, 80, 2, 12, ""}, {2, 96, 80, 0, 11, ""}, {13, 96, 80, 0, 0, ""}, {14, 96, 80, 2, 12, ""}}},
      {"a text cut short by the end ends there, its letters not walking", "\"ur", false,
       {{1, 96, 80, 3, 0, "ur"}, {2, 96, 80, 3, 0, "ur"}, {5, 96, 80, 3, 0, "ur"}}},
      {"a lone quote", "\"", false,
       {{1, 96, 80, 1, 0, ""}, {2, 96, 80, 1, 0, ""}}},
      {"a text cut short in a script of 255 characters", longText, false,
       {{1, 96, 80, 255, 0, std::string(254, 'a')}, {2, 96, 80, 255, 0, std::string(254, 'a')}}},
      {"a number cut short in a script of 255 characters", longPause, false,
       {{254, 96, 80, 254, 0, ""}, {255, 96, 80, 255, 7, ""}, {256, 96, 80, 0, 6, ""},
        {262, 96, 80, 0, 0, ""}, {263, 96, 80, 1, 0, ""}}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ActorWorld w;
    // Column 7, row 5 covers pixels 112-127 across and 80-95 down, which touches the right side of
    // the 16-pixel-wide actor at x = 96.
    if (c.wallRight) w.wall(7, 5);
    Actor a(13, testRoomCol, testRoomRow, 96, 80);
    a.script.assign(c.script);
    // Makes sure that assign kept the whole script, which matters for the two of 255 characters: a
    // shortened one would end at another position.
    ASSERT_EQ(a.script.length(), c.script.size());
    const std::vector<Snapshot> s = play(w, a, c.expects.back().frame);
    for (const Expect& e : c.expects) {
      SCOPED_TRACE(testing::Message() << "frame " << e.frame);
      EXPECT_EQ(s[e.frame].x, e.x);
      EXPECT_EQ(s[e.frame].y, e.y);
      EXPECT_EQ(s[e.frame].scriptPos, e.scriptPos);
      EXPECT_EQ(s[e.frame].scriptWait, e.scriptWait);
      EXPECT_EQ(s[e.frame].speech, e.speech);
    }
  }
}

// The first think says "ab" and the second runs the empty text. The count of characters shown is
// set by hand in between, since nothing draws here; left at 2, it would count characters the new
// speech does not have.
TEST(Script, ATextRevealsItsSpeechFromTheFirstCharacter) {
  ActorWorld w;
  Actor a(13, testRoomCol, testRoomRow, 96, 80);
  a.script.assign("\"ab\"\"\"");
  a.think(w.world);
  a.speechShown = 2;  // as the drawing leaves it
  a.think(w.world);
  EXPECT_TRUE(a.speech.empty());
  EXPECT_EQ(a.speechShown, 0);
}

// 256 is the smallest value that no longer fits the one-byte wait. The error comes in the think
// that reads the number, whatever follows it: a pause, a walk letter, another digit or the
// script's end.
TEST(Script, ANumberAbove255IsTheFatalRangeError) {
  struct Case {
    const char* script;
    // The think that must fail, counted from 1. In "-1000-" the first think uses up the '-' and
    // has to pass, so the number is met at frame 2.
    int fatalFrame;
  };
  const Case cases[] = {{"256-", 1}, {"300r", 1}, {"2550-", 1}, {"999", 1}, {"-1000-", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    ActorWorld w;
    Actor a(13, testRoomCol, testRoomRow, 96, 80);
    a.script.assign(c.script);
    for (int k = 1; k < c.fatalFrame; ++k) ASSERT_NO_THROW(a.think(w.world));
    try {
      a.think(w.world);
      ADD_FAILURE() << "no fatal error";
    } catch (const FatalError& e) {
      EXPECT_TRUE(e.fatal);
      EXPECT_EQ(e.exitCode, static_cast<uint16_t>(core::RuntimeError::rangeCheck));
      // Here it is enough that the error names some address; which one is left open.
      EXPECT_FALSE(e.errorAddress.isNull());
    }
  }
}

// When neither axis has steps left, a think draws twice, first for x and then for y, and takes 32
// off each: draws of 0 to 63 give -32 to 31 steps. 33 and 35 give 1 step right and 3 down, so one
// diagonal frame and two straight ones, 4 and 12 pixels in all.
TEST(RandomWalk, DrawsBothAxesWhenIdleAndWalksThemAtOnce) {
  struct Case {
    const char* name;
    std::vector<uint16_t> draws;
    bool wallLeft;
    int frames;
    int dx, dy;
    std::size_t drawsTaken;
    // Steps still to go after the last frame. Draws of 40 and 20 give 8 and -12, and the one frame
    // walked of them leaves 7 and -11.
    int16_t stepsX, stepsY;
  };
  // clang-format off
  const Case cases[] = {
      {"both axes at once: diagonal, then straight", {33, 35}, false, 3, 4, 12, 2, 0, 0},
      {"a new pair only once both are used up", {33, 35, 40, 20}, false, 4, 8, 8, 4, 7, -11},
      {"a draw of nothing stands for a frame and draws again", {32, 32, 31, 32}, false, 2, -4, 0, 4, 0, 0},
      {"a blocked axis drops its steps and draws again", {0, 32, 32, 33}, true, 2, 0, 4, 4, 0, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ActorWorld w;
    w.draws.assign(c.draws.begin(), c.draws.end());
    // The cell covers pixels 80-95, right beside the actor. The draw of 0 asks for 32 steps left;
    // they are dropped in the first frame, so the second can draw a new pair.
    if (c.wallLeft) w.wall(5, 5);
    Actor a(13, testRoomCol, testRoomRow, 96, 80);
    for (int k = 0; k < c.frames; ++k) a.think(w.world);
    EXPECT_EQ(a.x, 96 + c.dx);
    EXPECT_EQ(a.y, 80 + c.dy);
    // One comparison checks both how many numbers were drawn and that each was asked for with the
    // bound 64. The parentheses matter: braces would make a list of two elements.
    EXPECT_EQ(w.bounds, std::vector<uint16_t>(c.drawsTaken, 64));
    EXPECT_EQ(a.stepsX, c.stepsX);
    EXPECT_EQ(a.stepsY, c.stepsY);
  }
}

}  // namespace
}  // namespace actors
