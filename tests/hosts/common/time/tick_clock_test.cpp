// The web host's clock: ticks due from a fixed origin, stalls dropped past 100 ms.
#include "hosts/common/time/tick_clock.h"

#include <gtest/gtest.h>

namespace hosts {
namespace {

constexpr uint64_t tickClocks = 11931;  // the program's timer divisor

TEST(TickClock, TicksFallDueFromTheOriginWithoutDrift) {
  TickClock clock;
  clock.start(1000.0, 0);
  // Lateness of the page's callbacks does not move later ticks.
  EXPECT_NEAR(clock.dueMs(tickClocks, 1000.0), 1010.0, 0.01);
  EXPECT_NEAR(clock.dueMs(2 * tickClocks, 1030.0), 1020.0, 0.01);
  EXPECT_NEAR(clock.dueMs(100 * tickClocks, 1011.0), 1000.0 + 100 * 11931 * 1000.0 / 1193182, 1e-6);
  EXPECT_EQ(clock.skippedClocks(), 0u);
}

TEST(TickClock, StartsAtTheMachineTimeOfTheFirstWait) {
  TickClock clock;
  EXPECT_FALSE(clock.started());
  clock.start(500.0, 1193182);  // one second of machine time has passed at page time 500
  EXPECT_TRUE(clock.started());
  EXPECT_NEAR(clock.dueMs(1193182 + tickClocks, 500.0), 510.0, 0.01);
}

TEST(TickClock, AStallPastTheLimitStartsTheClockAgainFromNow) {
  struct Case {
    double lateMs;
    bool dropped;
  };
  const Case cases[] = {{0, false}, {50, false}, {100, false}, {100.5, true}, {3000, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lateMs);
    TickClock clock;
    clock.start(0.0, 0);
    const double due = TickClock::clocksToMs(tickClocks);
    const double now = due + c.lateMs;
    const double got = clock.dueMs(tickClocks, now);
    if (!c.dropped) {
      EXPECT_DOUBLE_EQ(got, due);
      EXPECT_EQ(clock.skippedClocks(), 0u);
      continue;
    }
    // Taken at once, and the following ticks keep their spacing from now on.
    EXPECT_DOUBLE_EQ(got, now);
    EXPECT_EQ(clock.skippedClocks(), TickClock::msToClocks(c.lateMs));
    EXPECT_NEAR(clock.dueMs(2 * tickClocks, now), now + due, 1e-6);
  }
}

TEST(TickClock, ConvertsBetweenMillisecondsAndPitClocks) {
  EXPECT_EQ(TickClock::msToClocks(1000.0), 1193182u);
  EXPECT_EQ(TickClock::msToClocks(-5.0), 0u);
  EXPECT_DOUBLE_EQ(TickClock::clocksToMs(1193182), 1000.0);
  EXPECT_EQ(TickClock::msToClocks(TickClock::clocksToMs(123456789)), 123456789u);
}

}  // namespace
}  // namespace hosts
