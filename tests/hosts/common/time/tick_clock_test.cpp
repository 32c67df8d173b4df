// The hosts' tick clock and machine time: ticks due from a fixed origin, stalls dropped past
// 100 ms, and the conversions every host and output takes its numbers from.
#include "hosts/common/time/tick_clock.h"

#include <gtest/gtest.h>

#include "hosts/common/time/machine_time.h"

namespace hosts {
namespace {

constexpr uint64_t tickClocks = 11931;  // the program's timer divisor
constexpr int64_t ms = 1'000'000;

TEST(TickClock, TicksFallDueFromTheOriginWithoutDrift) {
  TickClock clock;
  clock.start(1000 * ms, 0);
  // Lateness of the host's wake-ups does not move later ticks.
  EXPECT_EQ(clock.dueNs(tickClocks, 1000 * ms), 1000 * ms + clocksToNs(tickClocks));
  EXPECT_EQ(clock.dueNs(2 * tickClocks, 1030 * ms), 1000 * ms + clocksToNs(2 * tickClocks));
  EXPECT_EQ(clock.dueNs(100 * tickClocks, 1011 * ms), 1000 * ms + clocksToNs(100 * tickClocks));
  EXPECT_EQ(clock.timeOf(100 * tickClocks), 1000 * ms + clocksToNs(100 * tickClocks));
  EXPECT_EQ(clock.skippedClocks(), 0u);
}

TEST(TickClock, StartsAtTheMachineTimeOfTheFirstWait) {
  TickClock clock;
  EXPECT_FALSE(clock.started());
  clock.start(500 * ms, pitClockHz);  // one second of machine time has passed at host time 500 ms
  EXPECT_TRUE(clock.started());
  EXPECT_EQ(clock.dueNs(pitClockHz + tickClocks, 500 * ms), 500 * ms + clocksToNs(tickClocks));
}

TEST(TickClock, AStallPastTheLimitStartsTheClockAgainFromNow) {
  struct Case {
    int64_t lateNs;
    bool dropped;
  };
  const Case cases[] = {{0, false},
                        {50 * ms, false},
                        {100 * ms, false},
                        {100 * ms + 500'000, true},
                        {3000 * ms, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lateNs);
    TickClock clock;
    clock.start(0, 0);
    const int64_t due = clocksToNs(tickClocks);
    const int64_t now = due + c.lateNs;
    const int64_t got = clock.dueNs(tickClocks, now);
    if (!c.dropped) {
      EXPECT_EQ(got, due);
      EXPECT_EQ(clock.skippedClocks(), 0u);
      continue;
    }
    // Taken at once, and the following ticks keep their spacing from now on.
    EXPECT_EQ(got, now);
    EXPECT_EQ(clock.skippedClocks(), nsToClocks(c.lateNs));
    EXPECT_EQ(clock.dueNs(2 * tickClocks, now),
              now + clocksToNs(2 * tickClocks) - clocksToNs(tickClocks));
  }
}

TEST(MachineTime, ConvertsExactlyForRunsOfAnyLength) {
  struct Case {
    uint64_t clocks;
    int64_t ns;
  };
  const Case cases[] = {
      {0, 0},
      {1, 838},  // 838.095 ns, rounded down
      {pitClockHz, 1'000'000'000},
      {tickClocks, 9'999'312},
      {uint64_t{pitClockHz} * 86'400 * 365 + 1, 86'400LL * 365 * 1'000'000'000 + 838},  // a year on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clocks);
    EXPECT_EQ(clocksToNs(c.clocks), c.ns);
    // Back again: the clock at or before the duration, so no drift builds up.
    EXPECT_LE(nsToClocks(c.ns), c.clocks);
    EXPECT_EQ(nsToClocks(c.ns + 1), c.clocks);
  }
  EXPECT_EQ(nsToClocks(-5), 0u);
  // A sample at or after the stamp: 11931 clocks are 497.1 chip samples.
  EXPECT_EQ(sampleAt(tickClocks, oplChipRateHz), 498u);
  EXPECT_EQ(sampleAt(pitClockHz, oplChipRateHz), oplChipRateHz);
  // A renderer's head: the machine time of its sample, which that sample is the first at.
  EXPECT_EQ(clocksAtSample(1, 44100), 27u);
  EXPECT_EQ(clocksAtSample(oplChipRateHz, oplChipRateHz), pitClockHz);
  for (uint64_t s : {0ull, 1ull, 497ull, 498ull, 49'715ull, 1'000'000'007ull}) {
    SCOPED_TRACE(s);
    EXPECT_EQ(sampleAt(clocksAtSample(s, oplChipRateHz), oplChipRateHz), s);
  }
}

}  // namespace
}  // namespace hosts
