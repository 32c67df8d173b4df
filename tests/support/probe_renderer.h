// A synthesiser for the stream's tests: its samples count up, and it keeps every write with
// the sample at which it came.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "hosts/common/sound/opl_renderer.h"
#include "platform/opl.h"

namespace testing_support {

// Used from the audio side only, until any thread rendering with it has been joined.
class ProbeRenderer : public hosts::OplRenderer {
 public:
  explicit ProbeRenderer(uint32_t rateHz = 1000) : rateHz_(rateHz) {}
  uint32_t sampleRateHz() const override { return rateHz_; }
  void write(uint8_t reg, uint8_t value) override {
    writes.push_back({position, reg, value});
    registers[reg] = value;
  }
  void render(int16_t* samples, std::size_t count) override {
    for (std::size_t i = 0; i < count; ++i) samples[i] = static_cast<int16_t>(position++);
  }
  uint64_t position = 0;
  std::vector<platform::OplWrite> writes;  // clocks holds the sample index here
  std::array<int, 256> registers{};

 private:
  uint32_t rateHz_;
};

}  // namespace testing_support
