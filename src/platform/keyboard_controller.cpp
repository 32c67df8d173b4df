// The keyboard interface: one byte at a time, each held until the handler acknowledges it.
#include "platform/keyboard_controller.h"

namespace platform {

bool KeyboardController::deliverNext() {
  if (full_ || queue_.empty()) return false;
  data_ = queue_.front();
  queue_.pop_front();
  full_ = true;
  return true;
}

void KeyboardController::writeControl(uint8_t value) {
  const bool wasSet = control_ & acknowledgeBit;
  control_ = value;
  if (wasSet && !(value & acknowledgeBit)) full_ = false;
}

}  // namespace platform
