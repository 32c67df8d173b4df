// Machine time as every host counts it: PIT input clocks since power-on, and where a moment
// of it falls in nanoseconds, in ticks and in a stream of samples. The one timing rule of
// every output, live or in a file.
#pragma once

#include <cstdint>

#include "platform/pit.h"

namespace hosts {

inline constexpr uint32_t pitClockHz = platform::Pit::inputClockHz;

// The OPL2's own sample rate: its 3.579545 MHz clock divided by 72.
inline constexpr uint32_t oplChipRateHz = 49716;

// The first sample, at `rateHz`, whose time is at or after `clocks` of machine time:
// ceil(clocks * rateHz / 1193182), exact for runs of any length.
constexpr uint64_t sampleAt(uint64_t clocks, uint64_t rateHz) {
  return (clocks / pitClockHz) * rateHz +
         ((clocks % pitClockHz) * rateHz + pitClockHz - 1) / pitClockHz;
}

// The machine time of sample `sample` of a stream at `rateHz`, rounded down: where a
// renderer that has made `sample` samples has got to.
constexpr uint64_t clocksAtSample(uint64_t sample, uint64_t rateHz) {
  return (sample / rateHz) * pitClockHz + (sample % rateHz) * pitClockHz / rateHz;
}

// Machine time as a duration, rounded down; exact for runs of any length.
constexpr int64_t clocksToNs(uint64_t clocks) {
  return static_cast<int64_t>((clocks / pitClockHz) * 1'000'000'000ull +
                              (clocks % pitClockHz) * 1'000'000'000ull / pitClockHz);
}

// A duration as machine time, rounded down; 0 for a negative one.
constexpr uint64_t nsToClocks(int64_t ns) {
  if (ns <= 0) return 0;
  const auto n = static_cast<uint64_t>(ns);
  return (n / 1'000'000'000ull) * pitClockHz +
         (n % 1'000'000'000ull) * pitClockHz / 1'000'000'000ull;
}

}  // namespace hosts
