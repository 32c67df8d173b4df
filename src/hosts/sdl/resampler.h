// The chip-rate samples of an OPL stream resampled to an audio device's rate by soxr.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "hosts/common/sound/opl_stream.h"

typedef struct soxr* soxr_t;

namespace hosts {

class Resampler {
 public:
  // Pulls samples from `stream` (at its renderer's rate) as it needs them. Throws
  // std::runtime_error when soxr cannot make the conversion.
  Resampler(OplStream& stream, uint32_t inputRateHz, uint32_t outputRateHz);
  ~Resampler();
  Resampler(const Resampler&) = delete;
  Resampler& operator=(const Resampler&) = delete;

  // The next `count` samples at the output rate (audio thread).
  void fill(int16_t* out, std::size_t count);
  // How far ahead of its output soxr has taken input, in output samples: the filter's
  // look-ahead, which the stream's latency must cover. The output itself is not delayed.
  double lookAheadSamples() const;

  std::size_t pull(const void** data, std::size_t requested);

 private:
  OplStream& stream_;
  soxr_t soxr_ = nullptr;
  std::vector<int16_t> input_;
};

}  // namespace hosts
