// What turns synthesiser register writes into samples: the emulators of the AdPlug library,
// or silence.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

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
  uint32_t sampleRateHz() const override;
  void write(uint8_t /*reg*/, uint8_t /*value*/) override {}
  void render(int16_t* samples, std::size_t count) override;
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

// A renderer at the chip's own rate on the emulator `name`. Throws UnknownOplEmulator for a
// name not in oplEmulators(). The "ken" emulator keeps its state in the library's globals:
// only one renderer made with it may exist at a time.
std::unique_ptr<OplRenderer> makeOplRenderer(const std::string& name);

}  // namespace hosts
