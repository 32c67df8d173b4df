// The synthesiser's register writes as the audio side receives them, and what turns them into
// sound.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// One write to an OPL2 register, stamped with the machine time (PIT input clocks) of the tick
// in which the program made it, so that sound keeps the program's timing whatever the host's.
struct OplWrite {
  uint64_t clocks = 0;
  uint8_t reg = 0;
  uint8_t value = 0;

  friend bool operator==(const OplWrite&, const OplWrite&) = default;
};

// Turns register writes into samples. The audio side owns it and calls it from one thread
// only: writes in stamp order, each at the sample it falls on, and render in between.
class OplRenderer {
 public:
  virtual ~OplRenderer() = default;
  virtual uint32_t sampleRateHz() const = 0;
  virtual void write(uint8_t reg, uint8_t value) = 0;
  // Appends the next `count` mono samples to `samples`.
  virtual void render(int16_t* samples, std::size_t count) = 0;
};

// Until there is a synthesiser: the writes are taken and the sound is silence.
class SilentOplRenderer : public OplRenderer {
 public:
  uint32_t sampleRateHz() const override { return 49716; }
  void write(uint8_t /*reg*/, uint8_t /*value*/) override {}
  void render(int16_t* samples, std::size_t count) override {
    for (std::size_t i = 0; i < count; ++i) samples[i] = 0;
  }
};

}  // namespace platform
