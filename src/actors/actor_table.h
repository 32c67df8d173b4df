// The actor table, indices 1 to count: fixed storage for up to 64 records, in which each
// record is constructed in place, with its type, and never destroyed. The demo's world has
// four; a world file sets its own count.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <type_traits>

#include "actors/actor.h"
#include "actors/actor_types.h"
#include "core/fatal_sites.h"
#include "core/runtime_error.h"

namespace actors {

// A record owns nothing, so building another in its slot needs no destruction first; a slot
// is as large as the largest type's record, so any type may keep fields of its own (construct
// checks both).
static_assert(std::is_trivially_destructible_v<Actor>);

class ActorTable {
 public:
  // The demo's four: the hero, the scripted character, the wall follower, the boomerang.
  static constexpr uint8_t builtinCount = 4;
  // The most a world may have, its hero and its boomerang among them.
  static constexpr uint8_t capacity = 64;

  // Until start-up constructs them, the slots hold base actors at the map origin that no one
  // uses, so that reading the table early reads defined records.
  ActorTable() {
    for (uint8_t i = 1; i <= capacity; ++i) {
      records_[i - 1u] = ::new (static_cast<void*>(slots_[i - 1u].bytes)) Actor(0, 0, 0, 0, 0);
    }
  }
  ActorTable(const ActorTable&) = delete;
  ActorTable& operator=(const ActorTable&) = delete;

  // Actors 1 to count() are the table; any other index is the range error. The count is set
  // before the actors are constructed, 2 to capacity (anything else is std::invalid_argument).
  uint8_t count() const { return count_; }
  void setCount(uint8_t n) {
    if (n < 2 || n > capacity) throw std::invalid_argument("an actor table holds 2 to 64 actors");
    count_ = n;
  }

  // Constructs actor `index` (1 to count) in place as a T, with the constructor's five values.
  template <class T>
  T& construct(uint8_t index, int16_t spriteBase, int16_t roomCol, int16_t roomRow, int16_t x,
               int16_t y) {
    static_assert(std::is_base_of_v<Actor, T> && sizeof(T) <= actorRecordBytes &&
                  alignof(T) <= actorRecordAlign && std::is_trivially_destructible_v<T>);
    T* record =
        ::new (static_cast<void*>(slots_[slot(index)].bytes)) T(spriteBase, roomCol, roomRow, x, y);
    records_[slot(index)] = record;
    return *record;
  }
  // The same as a record of `type`'s row.
  Actor& construct(uint8_t index, const ActorTypeRow& type, int16_t spriteBase, int16_t roomCol,
                   int16_t roomRow, int16_t x, int16_t y) {
    Actor* record = type.make(static_cast<void*>(slots_[slot(index)].bytes), spriteBase, roomCol,
                              roomRow, x, y);
    records_[slot(index)] = record;
    return *record;
  }

  // Actor `index`, 1 to count.
  Actor& operator[](uint8_t index) { return *records_[slot(index)]; }
  const Actor& operator[](uint8_t index) const { return *records_[slot(index)]; }

 private:
  std::size_t slot(uint8_t index) const {
    if (index < 1 || index > count_)
      core::raiseRuntimeError(core::RuntimeError::rangeCheck, core::fatalSite::actorIndex);
    return index - 1u;
  }

  struct Slot {
    alignas(actorRecordAlign) std::byte bytes[actorRecordBytes];
  };
  std::array<Slot, capacity> slots_{};
  std::array<Actor*, capacity> records_{};
  uint8_t count_ = builtinCount;
};

}  // namespace actors
