// The web host's machine clock.
#include "hosts/common/time/tick_clock.h"

#include <cmath>

#include "platform/pit.h"

namespace hosts {

double TickClock::clocksToMs(uint64_t clocks) {
  return static_cast<double>(clocks) * 1000.0 / platform::Pit::inputClockHz;
}

uint64_t TickClock::msToClocks(double ms) {
  if (!(ms > 0)) return 0;
  return static_cast<uint64_t>(std::llround(ms * platform::Pit::inputClockHz / 1000.0));
}

void TickClock::start(double nowMs, uint64_t machineClocks) {
  started_ = true;
  originMs_ = nowMs - clocksToMs(machineClocks);
}

double TickClock::dueMs(uint64_t dueClocks, double nowMs) {
  const double due = originMs_ + clocksToMs(dueClocks);
  if (nowMs > due + maxLatenessMs) {
    originMs_ += nowMs - due;
    skippedClocks_ += msToClocks(nowMs - due);
    return nowMs;
  }
  return due;
}

}  // namespace hosts
