// Which flags and counters a world's events test and change: one walk over the logic, for
// every check that reasons about the world's state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "driver/world_logic.h"

namespace authoring {

// One place an event tests or changes a flag or counter.
struct StateUse {
  std::size_t event = 0;  // in the logic's order
  bool counter = false;   // a counter, else a flag
  uint8_t variable = 0;
  bool changes = false;  // an action (set, clear, add, take); else a test of the condition
  // The action's index in the event, or the test's node in its condition.
  std::size_t at = 0;

  friend bool operator==(const StateUse&, const StateUse&) = default;
};

// Every use of the state by `event` (numbered `index`): the condition's tests in their order,
// then the actions that change a flag or counter, in theirs.
std::vector<StateUse> stateUses(const driver::WorldEvent& event, std::size_t index = 0);

// Every use of the state by the logic's events, event by event.
std::vector<StateUse> stateUses(const driver::WorldLogic& logic);

}  // namespace authoring
