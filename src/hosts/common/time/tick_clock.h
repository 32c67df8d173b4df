// The web host's machine clock: 100 Hz ticks falling due on the page's monotonic clock.
#pragma once

#include <cstdint>

namespace hosts {

// Page time is performance.now(), in milliseconds. Ticks fall due at a fixed origin plus
// their machine time, so the rate does not drift with the lateness of the page's callbacks;
// only a wait that comes back more than `maxLatenessMs` late (a hidden tab, a stalled page)
// moves the origin on to now, and the ticks missed meanwhile are lost, as on the desktop.
class TickClock {
 public:
  static constexpr double maxLatenessMs = 100.0;

  // Machine time `machineClocks` (PIT clocks since power-on) is page time `nowMs`.
  void start(double nowMs, uint64_t machineClocks);
  bool started() const { return started_; }

  // The page time at which the tick due at `dueClocks` may be taken, seen at `nowMs`: at or
  // before `nowMs` when it may be taken at once.
  double dueMs(uint64_t dueClocks, double nowMs);

  // The machine time dropped after stalls so far, in PIT clocks. The sound kept playing
  // meanwhile, so later synthesiser writes are placed that much further on.
  uint64_t skippedClocks() const { return skippedClocks_; }

  static double clocksToMs(uint64_t clocks);
  static uint64_t msToClocks(double ms);

 private:
  bool started_ = false;
  double originMs_ = 0;
  uint64_t skippedClocks_ = 0;
};

}  // namespace hosts
