// soxr fed block by block as the main flow renders.
#include "hosts/sdl/resampler.h"

#include <soxr.h>

#include <string>

namespace hosts {

Resampler::Resampler(uint32_t inputRateHz, uint32_t outputRateHz)
    : ratio_(static_cast<double>(outputRateHz) / inputRateHz) {
  soxr_error_t error = nullptr;
  const soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
  // Medium quality: 16-bit precision, as the samples are, with 12 ms of look-ahead where high
  // quality's 20 bits need 19 ms (the benchmark compares them).
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_MQ, 0);
  soxr_ = soxr_create(inputRateHz, outputRateHz, 1, &error, &io, &quality, nullptr);
  if (error) {
    if (soxr_) soxr_delete(soxr_);
    throw std::runtime_error("cannot resample " + std::to_string(inputRateHz) + " Hz to " +
                             std::to_string(outputRateHz) + " Hz: " + error);
  }
}

Resampler::~Resampler() {
  soxr_delete(soxr_);
}

void Resampler::process(const int16_t* in, std::size_t count, std::vector<int16_t>& out) {
  // Room for what the input makes and a little more, taken again until soxr has all of it.
  const std::size_t room = static_cast<std::size_t>(static_cast<double>(count) * ratio_) + 64;
  do {
    const std::size_t at = out.size();
    out.resize(at + room);
    std::size_t taken = 0, made = 0;
    soxr_process(soxr_, in, count, &taken, out.data() + at, room, &made);
    out.resize(at + made);
    in += taken;
    count -= taken;
    if (taken == 0 && made == 0) break;  // nothing moves: never spin
  } while (count > 0);
}

double Resampler::lookAheadSamples() const {
  return soxr_delay(soxr_);
}

}  // namespace hosts
