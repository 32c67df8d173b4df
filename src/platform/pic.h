// The 8259 interrupt controller: one pending request per line, in-service bits, end of interrupt.
#pragma once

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
  int deliverable() const;

  // The CPU takes the interrupt of `line`: pending moves to in service.
  void acknowledge(int line);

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
