// Ticks falling due on a host's monotonic clock, the desktop's and the page's alike.
#pragma once

#include <cstdint>

namespace hosts {

// Times are nanoseconds on the host's monotonic clock (steady_clock, performance.now()).
// Ticks fall due at a fixed origin plus their machine time, so the rate does not drift with
// the lateness of the host's wake-ups; only a wait that comes back more than `maxLatenessNs`
// late (a stopped process, a hidden tab) moves the origin on to now, and the ticks missed
// meanwhile are lost, as a PC's interrupt controller would lose them, instead of being taken
// in a burst.
class TickClock {
 public:
  static constexpr int64_t maxLatenessNs = 100'000'000;

  // Machine time `machineClocks` (PIT clocks since power-on) is host time `nowNs`.
  void start(int64_t nowNs, uint64_t machineClocks);
  bool started() const { return started_; }

  // The host time at which the tick due at `dueClocks` may be taken, seen at `nowNs`: at or
  // before `nowNs` when it may be taken at once.
  int64_t dueNs(uint64_t dueClocks, int64_t nowNs);
  // The host time of machine time `clocks` as the clock stands, stalls included.
  int64_t timeOf(uint64_t clocks) const;

  // The machine time dropped after stalls so far, in PIT clocks. The sound kept playing
  // meanwhile, so later synthesiser writes are placed that much further on.
  uint64_t skippedClocks() const { return skippedClocks_; }

 private:
  bool started_ = false;
  int64_t originNs_ = 0;
  uint64_t skippedClocks_ = 0;
};

}  // namespace hosts
