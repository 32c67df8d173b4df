// Chip-rate samples resampled to an audio device's rate by soxr, as they are rendered.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

typedef struct soxr* soxr_t;

namespace hosts {

class Resampler {
 public:
  // Throws std::runtime_error when soxr cannot make the conversion.
  Resampler(uint32_t inputRateHz, uint32_t outputRateHz);
  ~Resampler();
  Resampler(const Resampler&) = delete;
  Resampler& operator=(const Resampler&) = delete;

  // Takes the next `count` input samples and appends to `out` the output soxr makes of them
  // so far; the output is time-aligned with the input, the filter's look-ahead held back
  // until the input after it comes.
  void process(const int16_t* in, std::size_t count, std::vector<int16_t>& out);
  // How much of the input soxr holds back, in output samples: the filter's look-ahead, which
  // the stream's latency must cover.
  double lookAheadSamples() const;

 private:
  soxr_t soxr_ = nullptr;
  double ratio_;  // output samples an input sample
};

}  // namespace hosts
