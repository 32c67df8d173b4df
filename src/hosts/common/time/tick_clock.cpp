// Ticks falling due on a host's monotonic clock.
#include "hosts/common/time/tick_clock.h"

#include "hosts/common/time/machine_time.h"

namespace hosts {

void TickClock::start(int64_t nowNs, uint64_t machineClocks) {
  started_ = true;
  // Dating the origin back makes timeOf(machineClocks) come out at nowNs.
  originNs_ = nowNs - clocksToNs(machineClocks);
}

int64_t TickClock::timeOf(uint64_t clocks) const {
  return originNs_ + clocksToNs(clocks);
}

int64_t TickClock::dueNs(uint64_t dueClocks, int64_t nowNs) {
  const int64_t due = timeOf(dueClocks);
  if (nowNs > due + maxLatenessNs) {
    // Seen 250 ms late, the origin moves on 250 ms, so later ticks keep their spacing, and 298295
    // clocks count as skipped.
    originNs_ += nowNs - due;
    skippedClocks_ += nsToClocks(nowNs - due);
    return nowNs;
  }
  return due;
}

}  // namespace hosts
