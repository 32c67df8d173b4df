// A write's effect after resampling to a device's rate: at its sample, with no delay added.
#include "hosts/sdl/resampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "hosts/common/sound/opl_renderer.h"
#include "hosts/common/sound/opl_stream.h"
#include "hosts/common/time/machine_time.h"

namespace hosts {
namespace {

// Silence until a write, then a constant level: a step whose middle marks the write's sample.
class StepRenderer : public OplRenderer {
 public:
  uint32_t sampleRateHz() const override { return oplChipRateHz; }
  void write(uint8_t /*reg*/, uint8_t value) override {
    level_ = static_cast<int16_t>(value * 100);
  }
  void render(int16_t* samples, std::size_t count) override {
    for (std::size_t i = 0; i < count; ++i) samples[i] = level_;
  }

 private:
  int16_t level_ = 0;
};

TEST(Resampler, AWriteTakesEffectAtItsSampleAtTheDeviceRate) {
  for (uint32_t rate : {44100u, 48000u, 96000u}) {
    SCOPED_TRACE(rate);
    StepRenderer step;
    OplStream stream(step, OplStream::defaultLatencyClocks);
    Resampler resampler(oplChipRateHz, rate);
    const uint64_t tick = 37;  // a tick's writes, 0.37 s in
    stream.push({tick * 11931, 0x40, 100});
    // Rendered in frame-sized blocks, each resampled as it comes, until a second is out.
    std::vector<int16_t> out;
    std::vector<int16_t> chip(1989);
    while (out.size() < rate) {
      stream.fill(chip.data(), chip.size());
      resampler.process(chip.data(), chip.size(), out);
    }
    std::size_t crossing = 0;
    while (crossing < out.size() && out[crossing] < 5000) ++crossing;
    const double expected = static_cast<double>(sampleAt(
                                tick * 11931 + OplStream::defaultLatencyClocks, oplChipRateHz)) *
                            rate / oplChipRateHz;
    EXPECT_NEAR(static_cast<double>(crossing), expected, 1.5);
    // Flat after the step: the level comes through unchanged.
    EXPECT_NEAR(out[crossing + rate / 100], 10000, 20);
    // What soxr takes ahead of its output (its filter and at most one block) stays within
    // the 35 ms the stream's latency leaves it beside the device's buffer and a burst.
    EXPECT_LT(resampler.lookAheadSamples(), rate * 0.035) << resampler.lookAheadSamples();
  }
}

}  // namespace
}  // namespace hosts
