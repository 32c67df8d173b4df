// The order in which the actors taking part are drawn.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/fatal_sites.h"
#include "core/runtime_error.h"

namespace actors {

// Positions 1 to 4, each holding an actor index 1 to 4. drawActors refills it every frame;
// nothing else reads it in between.
class DrawOrder {
 public:
  uint8_t& operator[](int16_t position) { return entries_[slot(position)]; }
  uint8_t operator[](int16_t position) const { return entries_[slot(position)]; }

 private:
  static std::size_t slot(int16_t position) {
    if (position < 1 || position > 4)
      core::raiseRuntimeError(core::RuntimeError::rangeCheck, core::fatalSite::drawOrderPosition);
    return static_cast<std::size_t>(position - 1);
  }
  std::array<uint8_t, 4> entries_{1, 2, 3, 4};
};

}  // namespace actors
