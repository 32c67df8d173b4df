// Segment:offset addresses of real-mode code: interrupt vectors, the exit slot, error sites.
#pragma once

#include <cstdint>

namespace core {

struct FarPtr {
  uint16_t segment = 0;
  uint16_t offset = 0;

  constexpr bool isNull() const { return segment == 0 && offset == 0; }
  friend constexpr bool operator==(FarPtr, FarPtr) = default;
};

}  // namespace core
