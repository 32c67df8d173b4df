// The 8254 interval timer, channel 0, in the rate-generator behaviour the engine relies on.
#include "platform/pit.h"

namespace platform {

void Pit::writeControl(uint8_t value, uint64_t /*nowClocks*/) {
  if ((value >> 6) != 0) return;        // Only channel 0 is modelled.
  if (((value >> 4) & 3) == 0) return;  // Counter latch: nothing to model without count reads.
  control_ = value;
  expectHigh_ = false;
  // A control word stops the counter until its new count has been written; the count then
  // starts from the full value, so the new period begins at the moment of the write.
  running_ = false;
  restartOnCount_ = true;
}

void Pit::writeCount(uint8_t value, uint64_t nowClocks) {
  const uint8_t access = (control_ >> 4) & 3;  // 1 low only, 2 high only, 3 low then high
  uint16_t count = 0;
  if (access == 3) {
    if (!expectHigh_) {
      lowByte_ = value;
      expectHigh_ = true;
      return;
    }
    expectHigh_ = false;
    count = static_cast<uint16_t>(lowByte_ | (value << 8));
  } else if (access == 1) {
    count = value;
  } else {
    count = static_cast<uint16_t>(value << 8);
  }
  const uint32_t period = count == 0 ? 65536u : count;
  if (restartOnCount_) {
    restartOnCount_ = false;
    period_ = pendingPeriod_ = period;
    nextTick_ = nowClocks + period;
    running_ = true;
  } else {
    pendingPeriod_ = period;  // A bare count takes effect at the next reload.
  }
}

void Pit::tickTaken() {
  period_ = pendingPeriod_;
  nextTick_ += period_;
}

}  // namespace platform
