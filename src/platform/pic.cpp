// The 8259 interrupt controller in fully nested mode: line 0 has the highest priority.
#include "platform/pic.h"

namespace platform {

void Pic::request(int line) {
  pending_ |= static_cast<uint8_t>(1u << line);
}

void Pic::writeCommand(uint8_t value) {
  if (value != nonSpecificEoi) return;  // Other commands (specific EOI, polling) are unused.
  ++eoiCount_;
  // Clears the highest-priority bit in service, if any.
  inService_ &= static_cast<uint8_t>(inService_ - 1u);
}

}  // namespace platform
