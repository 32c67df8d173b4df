// A host's synthesiser whose samples a file of the same emulator and rate takes, in place of
// rendering the same writes on a chip of its own.
#pragma once

#include <cstdint>
#include <string>

#include "hosts/common/sound/opl_stream.h"

namespace hosts {

// Main flow only.
class SharedOplSamples {
 public:
  virtual ~SharedOplSamples() = default;
  // Whether the samples of emulator `emulator` at the chip's rate can be had from machine time
  // 0: the host renders that emulator at that rate, has neither rendered nor been written to
  // yet, and nobody else takes them.
  virtual bool sharesOpl(const std::string& emulator) const = 0;
  // From now on every sample the chip makes goes to `tap` too, the first at machine time 0,
  // until stopSharingOpl(). Only once sharesOpl() said yes.
  virtual void shareOpl(OplStream::SampleTap tap) = 0;
  virtual void stopSharingOpl() = 0;
  // Makes the samples up to machine time `clocks` now (a file's end), the device's with them.
  virtual void renderOplTo(uint64_t clocks) = 0;
};

}  // namespace hosts
