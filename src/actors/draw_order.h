// The order in which the actors taking part are drawn.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/fatal_sites.h"
#include "core/runtime_error.h"

namespace actors {

// Positions 1 to 64, each holding an actor index; drawActors fills positions 1 to drawCount
// every frame, and nothing else reads them in between.
class DrawOrder {
 public:
  static constexpr int16_t capacity = 64;  // the actor table's

  DrawOrder() {
    for (std::size_t p = 0; p < entries_.size(); ++p) entries_[p] = static_cast<uint8_t>(p + 1);
  }
  uint8_t& operator[](int16_t position) { return entries_[slot(position)]; }
  uint8_t operator[](int16_t position) const { return entries_[slot(position)]; }

 private:
  static std::size_t slot(int16_t position) {
    if (position < 1 || position > capacity)
      core::raiseRuntimeError(core::RuntimeError::rangeCheck, core::fatalSite::drawOrderPosition);
    return static_cast<std::size_t>(position - 1);
  }
  std::array<uint8_t, capacity> entries_{};
};

}  // namespace actors
