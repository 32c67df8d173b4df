// The 8254 interval timer, channel 0: control port 0x43, count port 0x40, low byte then high.
#pragma once

#include <cstdint>

namespace platform {

class Pit {
 public:
  static constexpr uint16_t controlPort = 0x43;
  static constexpr uint16_t channel0Port = 0x40;
  static constexpr uint32_t inputClockHz = 1193182;

  // At power-on the BIOS leaves channel 0 counting 65536 clocks per tick.
  Pit() = default;

  void writeControl(uint8_t value, uint64_t nowClocks);
  void writeCount(uint8_t value, uint64_t nowClocks);

  // Whether channel 0 produces ticks (not while a new count is half written after a control word).
  bool running() const { return running_; }
  // Machine time, in input clocks, of the next tick.
  uint64_t nextTickClocks() const { return nextTick_; }
  // The machine calls this when it takes the tick at nextTickClocks().
  void tickTaken();

  // Clocks per tick: the programmed count, 0 meaning 65536.
  uint32_t periodClocks() const { return period_; }
  uint8_t lastControl() const { return control_; }

 private:
  uint32_t period_ = 65536;
  uint32_t pendingPeriod_ = 65536;  // loaded at the next reload, as mode 2 does
  uint64_t nextTick_ = 65536;
  uint8_t control_ = 0x36;
  uint8_t lowByte_ = 0;
  bool expectHigh_ = false;
  bool running_ = true;
  bool restartOnCount_ = false;
};

}  // namespace platform
