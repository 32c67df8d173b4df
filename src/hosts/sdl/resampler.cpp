// soxr in its pull mode: it asks the stream for exactly the input each output block needs.
#include "hosts/sdl/resampler.h"

#include <soxr.h>

#include <algorithm>
#include <string>

namespace hosts {
namespace {

// Input is pulled in blocks of about 21 ms: a device buffer takes four or five of them, each
// long enough for the emulator to run through it with its state in the cache, and the stream's
// latency covers the one block soxr may take ahead of its output.
constexpr std::size_t maxPull = 1024;

extern "C" std::size_t pullInput(void* resampler, soxr_in_t* data, std::size_t requested) {
  return static_cast<Resampler*>(resampler)->pull(data, requested);
}

}  // namespace

Resampler::Resampler(OplStream& stream, uint32_t inputRateHz, uint32_t outputRateHz)
    : stream_(stream), input_(maxPull) {
  soxr_error_t error = nullptr;
  const soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
  // Medium quality: 16-bit precision, as the samples are, with 12 ms of look-ahead where high
  // quality's 20 bits need 19 ms (the benchmark compares them).
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_MQ, 0);
  soxr_ = soxr_create(inputRateHz, outputRateHz, 1, &error, &io, &quality, nullptr);
  if (!error) error = soxr_set_input_fn(soxr_, pullInput, this, maxPull);
  if (error) {
    if (soxr_) soxr_delete(soxr_);
    throw std::runtime_error("cannot resample " + std::to_string(inputRateHz) + " Hz to " +
                             std::to_string(outputRateHz) + " Hz: " + error);
  }
}

Resampler::~Resampler() {
  soxr_delete(soxr_);
}

std::size_t Resampler::pull(const void** data, std::size_t requested) {
  const std::size_t n = std::clamp<std::size_t>(requested, 1, input_.size());
  stream_.fill(input_.data(), n);
  *data = input_.data();
  return n;
}

void Resampler::fill(int16_t* out, std::size_t count) {
  const std::size_t made = soxr_output(soxr_, out, count);
  std::fill(out + made, out + count, int16_t{0});
}

double Resampler::lookAheadSamples() const {
  return soxr_delay(soxr_);
}

}  // namespace hosts
