// Splicing the device's sound longer or shorter: where the tone repeats itself, with no step.
#include "hosts/common/sound/splice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "support/sound.h"

namespace hosts {
namespace {

constexpr double rateHz = 48000;
constexpr double toneHz = 150;  // a period of 320 samples

std::vector<int16_t> tone(std::size_t count) {
  std::vector<int16_t> s(count);
  for (std::size_t i = 0; i < count; ++i) {
    const double phase = 2 * std::numbers::pi * toneHz * static_cast<double>(i) / rateHz;
    s[i] = static_cast<int16_t>(9000 * std::sin(phase) + 3000 * std::sin(3 * phase));
  }
  return s;
}

int largestStep(const std::vector<int16_t>& s) {
  int step = 0;
  for (std::size_t i = 1; i < s.size(); ++i) step = std::max(step, std::abs(s[i] - s[i - 1]));
  return step;
}

// A drift of 25 ms (1200 samples) made up either way in a block of 100 ms, and a remainder
// shorter than the tone's period: the tone goes on at its pitch with no step larger than its
// own, about as much as was asked is made, and the sound after the splice is the block's own.
TEST(Splice, ATonesBlockMadeLongerOrShorterKeepsItsPitchAndHasNoStep) {
  for (const int64_t change : {int64_t{1200}, int64_t{-1200}, int64_t{200}, int64_t{-200}}) {
    SCOPED_TRACE(change);
    const std::vector<int16_t> before = tone(4800);
    std::vector<int16_t> after = before;
    const int64_t made = spliceSamples(after, change);
    EXPECT_EQ(static_cast<int64_t>(after.size()), 4800 + made);
    EXPECT_GE(std::abs(made), std::abs(change) * 3 / 4);
    EXPECT_LE(std::abs(made), std::abs(change) + 600);
    EXPECT_EQ(made > 0, change > 0);
    EXPECT_LE(largestStep(after), largestStep(before) * 11 / 10);
    const double hz = testing_support::peakFrequencyHz(after, rateHz, toneHz * 0.9, toneHz * 1.1);
    EXPECT_NEAR(testing_support::cents(hz, toneHz), 0, 1);
    const std::size_t tail = before.size() - 2 * spliceFadeSamples - std::abs(made);
    EXPECT_TRUE(std::equal(after.end() - static_cast<std::ptrdiff_t>(tail), after.end(),
                           before.end() - static_cast<std::ptrdiff_t>(tail)));
  }
}

// Blocks too short for a splice: a stall's time is silence before the block (the device has
// played it as silence already), and a block shorter than what is to be left out is left out
// whole, the rest owed on.
TEST(Splice, ABlockTooShortTakesSilenceOrIsLeftOut) {
  const std::vector<int16_t> before = tone(1024);
  std::vector<int16_t> longer = before;
  EXPECT_EQ(spliceSamples(longer, 3000), 3000);
  ASSERT_EQ(longer.size(), 4024u);
  EXPECT_TRUE(std::all_of(longer.begin(), longer.begin() + 3000, [](int16_t s) { return s == 0; }));
  EXPECT_TRUE(std::equal(longer.begin() + 3000, longer.end(), before.begin()));

  std::vector<int16_t> shorter = before;
  EXPECT_EQ(spliceSamples(shorter, -2000), -1024);
  EXPECT_TRUE(shorter.empty());

  std::vector<int16_t> same = before;
  EXPECT_EQ(spliceSamples(same, 0), 0);
  EXPECT_EQ(same, before);
}

}  // namespace
}  // namespace hosts
