// The 100 Hz timer service: frame ticks, chaining to the previous handler, the music tick.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/machine.h"

namespace input {

class Timer {
 public:
  // The PIT reload value while the program runs, and the amount the chain accumulator gains
  // per tick: a carry out of 16 bits marks every 65536 input clocks, the standard period.
  static constexpr uint16_t timerDivisor = 11931;

  Timer(platform::Machine& machine, std::function<void()> musicTick)
      : machine_(machine), musicTick_(std::move(musicTick)) {}

  // Shared with the frame loop, which tests it and resets it to 0; only timerService adds.
  uint16_t frameTicks = 0;
  uint16_t chainAccumulator = 0;
  core::FarPtr oldTimerVector;

  // The handler of vector 8.
  void timerService();

 private:
  platform::Machine& machine_;
  std::function<void()> musicTick_;
};

}  // namespace input
