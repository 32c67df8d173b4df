// The VGA DAC's 6-bit colour values widened to 8 bits: the one rule by which the window, the
// screenshots and the asset tool's pictures all show a palette.
#pragma once

#include <cstdint>

namespace core {

// v's six bits in the top of the byte, with its top two bits repeated below them, so that 0
// gives 0 and 63 gives 255. Bits above the sixth are ignored, as the DAC ignores them.
constexpr uint8_t widenDac(uint8_t v) {
  return static_cast<uint8_t>(((v & 63) << 2) | ((v & 63) >> 4));
}

}  // namespace core
