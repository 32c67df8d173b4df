// Video memory and the DAC as one number (FNV-1a), to tell frames apart.
#pragma once

#include <cstdint>

#include "platform/vga.h"

namespace testing_support {

inline uint64_t frameHash(const platform::Vga& vga) {
  uint64_t h = 14695981039346656037ull;
  const auto mix = [&h](uint8_t b) { h = (h ^ b) * 1099511628211ull; };
  for (int i = 0; i < platform::Vga::frameBytes; ++i) mix(vga.memory()[i]);
  for (const uint8_t b : vga.dac()) mix(b);
  return h;
}

}  // namespace testing_support
