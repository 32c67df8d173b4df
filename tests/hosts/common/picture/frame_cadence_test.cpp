// Learning the ticks after which the picture changes, to sleep through the ticks between.
#include "hosts/common/picture/frame_cadence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hosts {
namespace {

struct CadenceCase {
  std::string name;
  std::vector<uint32_t> changes;  // ticks after which the picture was seen to change
  uint32_t next;                  // the tick about to be waited for
  uint32_t wake;                  // the tick to sleep until
};

TEST(FrameCadence, WakesForTheTicksExpectedToBringAFrame) {
  const std::vector<CadenceCase> cases = {
      {"nothing seen yet: every tick", {}, 1, 1},
      {"one change gives no spacing", {4}, 5, 5},
      {"frames every 4 ticks", {4, 8}, 9, 12},
      {"the frame's own tick is waited for", {4, 8}, 12, 12},
      {"frames skipped while nothing moved keep the period", {4, 8, 20, 24}, 25, 28},
      {"frames every 3 ticks", {2, 5, 8}, 9, 11},
      {"a spacing the others do not share: every other tick", {4, 8, 14}, 15, 16},
      {"changes on ticks of no steady spacing: every tick", {4, 8, 13}, 14, 14},
      {"a spacing longer than any frame: every tick", {10, 20}, 21, 21},
      {"a pause and the same pace again", {4, 8, 1000, 1004}, 1005, 1008},
      {"a second change seen after the same tick is ignored", {4, 8, 8}, 9, 12},
  };
  for (const CadenceCase& c : cases) {
    FrameCadence cadence;
    for (uint32_t tick : c.changes) cadence.changedAfter(tick);
    EXPECT_EQ(cadence.wakeTick(c.next), c.wake) << c.name;
  }
}

TEST(FrameCadence, AChangeOfPaceIsLearntAgainWithinEightFrames) {
  FrameCadence cadence;
  uint32_t tick = 0;
  for (int i = 0; i < 20; ++i) cadence.changedAfter(tick += 4);
  EXPECT_EQ(cadence.period(), 4u);
  cadence.changedAfter(tick += 5);  // out of step: the spacings share only 1 now
  EXPECT_EQ(cadence.period(), 1u);
  for (int i = 0; i < 7; ++i) cadence.changedAfter(tick += 6);
  EXPECT_EQ(cadence.period(), 1u) << "the odd spacing is still among the last eight";
  cadence.changedAfter(tick += 6);
  EXPECT_EQ(cadence.period(), 6u);
  EXPECT_EQ(cadence.wakeTick(tick + 1), tick + 6);
}

}  // namespace
}  // namespace hosts
