// Where a stamped synthesiser write falls in a stream of samples: the one timing rule of
// every sound output, live or in a file.
#pragma once

#include <cstdint>

#include "platform/pit.h"

namespace hosts {

// The OPL2's own sample rate: its 3.579545 MHz clock divided by 72.
inline constexpr uint32_t oplChipRateHz = 49716;

// The first sample, at `rateHz`, whose time is at or after `clocks` of machine time (PIT input
// clocks since power-on): ceil(clocks * rateHz / 1193182), exact for runs of any length.
constexpr uint64_t sampleAt(uint64_t clocks, uint64_t rateHz) {
  const uint64_t hz = platform::Pit::inputClockHz;
  return (clocks / hz) * rateHz + ((clocks % hz) * rateHz + hz - 1) / hz;
}

}  // namespace hosts
