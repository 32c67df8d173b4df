// The timer service: frame ticks, the chaining accumulator and the music tick.
#include "input/timer.h"

#include <gtest/gtest.h>

#include "hosts/headless/headless_host.h"

namespace input {
namespace {

class TimerTest : public ::testing::Test {
 protected:
  TimerTest() {
    machine.setTrace(&trace);
    timer.oldTimerVector = machine.defineCode("previous", [this] { trace.push_back("chain"); });
  }

  // What one tick did, in order: "chain" or "out 20 20", then "music".
  std::vector<std::string> tick() {
    trace.clear();
    timer.timerService();
    return trace;
  }

  hosts::HeadlessHost host;
  platform::Machine machine{host};
  std::vector<std::string> trace;
  Timer timer{machine, [this] { trace.push_back("music"); }};
};

TEST_F(TimerTest, ChainsOnTheAccumulatorCarryAndAcknowledgesOtherwise) {
  const std::vector<std::string> chained = {"chain", "music"};
  const std::vector<std::string> acknowledged = {"out 20 20", "music"};
  std::vector<int> chainTicks;
  for (int t = 1; t <= 1000; ++t) {
    const auto did = tick();
    ASSERT_TRUE(did == chained || did == acknowledged) << "tick " << t;
    if (did == chained) chainTicks.push_back(t);
  }
  ASSERT_GE(chainTicks.size(), 5u);
  EXPECT_EQ(std::vector<int>(chainTicks.begin(), chainTicks.begin() + 8),
            (std::vector<int>{6, 11, 17, 22, 28, 33, 39, 44}));
  EXPECT_EQ(chainTicks.size(), 182u);
  EXPECT_EQ(timer.frameTicks, 1000);
}

TEST_F(TimerTest, FrameTicksWrapsFrom65535To0) {
  timer.frameTicks = 65535;
  tick();
  EXPECT_EQ(timer.frameTicks, 0);
}

TEST_F(TimerTest, KeepsTheTimeOfDayAtItsPaceWhenInstalled) {
  // Installed like the program does, on the real BIOS handler: over 10000 ticks at 100 Hz the
  // BIOS counts as many ticks as 18.2 Hz would have given it.
  timer.oldTimerVector = machine.vector(8);
  machine.setTrace(nullptr);
  machine.setVector(8, machine.defineCode("timerService", [this] { timer.timerService(); }));
  machine.outb(0x43, 0x34);
  machine.outb(0x40, 0x9B);
  machine.outb(0x40, 0x2E);
  while (machine.ticks() < 10000) machine.halt();
  EXPECT_EQ(machine.biosTickCount(), 10000u * 11931u / 65536u);
  EXPECT_EQ(machine.pic().inService(), 0);
}

}  // namespace
}  // namespace input
