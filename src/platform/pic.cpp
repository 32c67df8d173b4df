// The 8259 interrupt controller in fully nested mode: line 0 has the highest priority.
#include "platform/pic.h"

namespace platform {

void Pic::request(int line) {
  pending_ |= static_cast<uint8_t>(1u << line);
}

int Pic::deliverable() const {
  for (int line = 0; line < 8; ++line) {
    const uint8_t bit = static_cast<uint8_t>(1u << line);
    // An interrupt in service at this or a higher priority blocks this line and all below it.
    if (inService_ & bit) return -1;
    if ((pending_ & bit) && !(mask_ & bit)) return line;
  }
  return -1;
}

void Pic::acknowledge(int line) {
  const uint8_t bit = static_cast<uint8_t>(1u << line);
  pending_ &= static_cast<uint8_t>(~bit);
  inService_ |= bit;
}

void Pic::writeCommand(uint8_t value) {
  if (value != nonSpecificEoi) return;  // Other commands (specific EOI, polling) are unused.
  ++eoiCount_;
  for (int line = 0; line < 8; ++line) {
    const uint8_t bit = static_cast<uint8_t>(1u << line);
    if (inService_ & bit) {
      inService_ &= static_cast<uint8_t>(~bit);
      return;
    }
  }
}

}  // namespace platform
