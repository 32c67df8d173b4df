// The 8259 interrupt controller: one pending request per line, in-service bits, end of interrupt.
#pragma once

#include <bit>
#include <cstdint>

namespace platform {

class Pic {
 public:
  static constexpr uint16_t commandPort = 0x20;
  static constexpr uint16_t maskPort = 0x21;
  static constexpr uint8_t nonSpecificEoi = 0x20;

  // A device raises its line. A second request before the first is taken is lost.
  void request(int line);

  // The line the CPU would take now: the highest-priority pending, unmasked line that no
  // line of the same or higher priority in service blocks; -1 when there is none.
  int deliverable() const {
    // The lines above the highest-priority one in service (lower numbers), or all eight.
    const unsigned open = inService_ != 0 ? (inService_ & (0u - inService_)) - 1u : 0xFFu;
    const unsigned ready = pending_ & ~unsigned{mask_} & open;
    return ready != 0 ? std::countr_zero(ready) : -1;
  }

  // The CPU takes the interrupt of `line`: pending moves to in service.
  void acknowledge(int line) {
    const uint8_t bit = static_cast<uint8_t>(1u << line);
    pending_ &= static_cast<uint8_t>(~bit);
    inService_ |= bit;
  }

  void writeCommand(uint8_t value);
  void writeMask(uint8_t value) { mask_ = value; }
  uint8_t readMask() const { return mask_; }

  uint8_t pending() const { return pending_; }
  uint8_t inService() const { return inService_; }
  uint32_t eoiCount() const { return eoiCount_; }

 private:
  uint8_t pending_ = 0;
  uint8_t inService_ = 0;
  uint8_t mask_ = 0;
  uint32_t eoiCount_ = 0;
};

}  // namespace platform
