// The table of the four actors, indices 1 to 4: fixed storage in which each record is
// constructed in place, with its type, and never destroyed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

#include "actors/actor.h"
#include "core/fatal_sites.h"
#include "core/runtime_error.h"

namespace actors {

// A record owns nothing, so building another in its slot needs no destruction first; the
// derived types add no fields, so one slot fits any of them (construct checks both).
static_assert(std::is_trivially_destructible_v<Actor>);

class ActorTable {
 public:
  static constexpr uint8_t count = 4;

  // Until start-up constructs them, the slots hold base actors at the map origin that no one
  // uses, so that reading the table early reads defined records.
  ActorTable() {
    for (uint8_t i = 1; i <= count; ++i) construct<Actor>(i, 0, 0, 0, 0, 0);
  }
  ActorTable(const ActorTable&) = delete;
  ActorTable& operator=(const ActorTable&) = delete;

  // Constructs actor `index` (1 to 4) in place as a T, with the constructor's five values.
  template <class T>
  T& construct(uint8_t index, int16_t spriteBase, int16_t roomCol, int16_t roomRow, int16_t x,
               int16_t y) {
    static_assert(std::is_base_of_v<Actor, T> && sizeof(T) == sizeof(Actor) &&
                  std::is_trivially_destructible_v<T>);
    T* record =
        ::new (static_cast<void*>(slots_[slot(index)].bytes)) T(spriteBase, roomCol, roomRow, x, y);
    records_[slot(index)] = record;
    return *record;
  }

  // Actor `index`, 1 to 4.
  Actor& operator[](uint8_t index) { return *records_[slot(index)]; }
  const Actor& operator[](uint8_t index) const { return *records_[slot(index)]; }

 private:
  static std::size_t slot(uint8_t index) {
    if (index < 1 || index > count)
      core::raiseRuntimeError(core::RuntimeError::rangeCheck, core::fatalSite::actorIndex);
    return index - 1u;
  }

  struct Slot {
    alignas(Actor) std::byte bytes[sizeof(Actor)];
  };
  std::array<Slot, count> slots_{};
  std::array<Actor*, count> records_{};
};

}  // namespace actors
