// The game port's one-shots, timed in reads of the port.
#include "platform/game_port.h"

namespace platform {

void GamePort::setSecondStick(uint16_t xReads, uint16_t yReads) {
  secondStick_ = true;
  axisReads_[2] = xReads;
  axisReads_[3] = yReads;
}

uint8_t GamePort::read() {
  if (!attached_) return 0xFF;
  if (readsSinceWrite_ != UINT32_MAX) ++readsSinceWrite_;
  uint8_t value = 0xC0;  // the second stick's buttons are never pressed
  for (int axis = 0; axis < 4; ++axis) {
    const bool connected = axis < 2 || secondStick_;
    if (!connected || readsSinceWrite_ <= firedReads_[axis])
      value |= static_cast<uint8_t>(1u << axis);
  }
  if (!button1_) value |= 0x10;
  if (!button2_) value |= 0x20;
  return value;
}

void GamePort::write() {
  if (!attached_) return;
  readsSinceWrite_ = 0;
  firedReads_ = axisReads_;
}

}  // namespace platform
