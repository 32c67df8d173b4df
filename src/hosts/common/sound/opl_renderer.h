// What turns synthesiser register writes into samples: the emulators of the AdPlug library,
// or silence.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "hosts/common/time/machine_time.h"

namespace platform {
struct OplWrite;
}

namespace hosts {

// Owned by one consumer and called from one thread: writes in stamp order, each at the
// sample it falls on, and render in between.
class OplRenderer {
 public:
  virtual ~OplRenderer() = default;
  virtual uint32_t sampleRateHz() const = 0;
  virtual void write(uint8_t reg, uint8_t value) = 0;
  // The next `count` mono samples.
  virtual void render(int16_t* samples, std::size_t count) = 0;
};

class SilentOplRenderer : public OplRenderer {
 public:
  explicit SilentOplRenderer(uint32_t rateHz);
  uint32_t sampleRateHz() const override { return rateHz_; }
  void write(uint8_t /*reg*/, uint8_t /*value*/) override {}
  void render(int16_t* samples, std::size_t count) override;

 private:
  uint32_t rateHz_;
};

struct OplEmulator {
  const char* name;
  const char* description;
};

// The emulators a renderer can be made with, the default first; "none" is silence.
const std::vector<OplEmulator>& oplEmulators();
inline constexpr const char* defaultOplEmulator = "nuked";

class UnknownOplEmulator : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// A renderer on the emulator `name`, making `rateHz` samples a second where the emulator
// synthesises at any rate, each chip on its own (MAME's and Satoh's cores, and silence), so
// that a sound device at that rate needs no resampler. The others always render at the chip's
// rate (sampleRateHz() says which was made). Throws
// UnknownOplEmulator for a name not in oplEmulators(). The "ken" emulator keeps its state in
// the library's globals: only one renderer made with it may exist at a time. MAME's, Satoh's
// and Woody's keep some of theirs there: all renderers of one of them are made and used on
// one thread.
std::unique_ptr<OplRenderer> makeOplRenderer(const std::string& name,
                                             uint32_t rateHz = oplChipRateHz);

}  // namespace hosts
