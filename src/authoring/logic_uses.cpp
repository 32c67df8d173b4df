// The walk over a world's events for the flags and counters they test and change.
#include "authoring/logic_uses.h"

namespace authoring {

// Tests come before changes because the condition is walked first; callers that take the first use
// of a kind depend on this order.
std::vector<StateUse> stateUses(const driver::WorldEvent& event, std::size_t index) {
  using driver::ActionKind;
  using driver::ConditionOp;
  std::vector<StateUse> uses;
  for (std::size_t i = 0; i < event.condition.size(); ++i) {
    const driver::ConditionNode& n = event.condition[i];
    // These nodes name no flag or counter of their own. They still count in `at`: a condition of
    // test, both, test gives uses at 0 and 2.
    if (n.op == ConditionOp::both || n.op == ConditionOp::negate) continue;
    uses.push_back({.event = index, .counter = n.counter, .variable = n.variable, .at = i});
  }
  for (std::size_t i = 0; i < event.actions.size(); ++i) {
    const driver::Action& a = event.actions[i];
    const bool flag = a.kind == ActionKind::setFlag || a.kind == ActionKind::clearFlag;
    const bool counter = a.kind == ActionKind::addCounter || a.kind == ActionKind::takeCounter;
    if (flag || counter)
      uses.push_back(
          {.event = index, .counter = counter, .variable = a.variable, .changes = true, .at = i});
  }
  return uses;
}

std::vector<StateUse> stateUses(const driver::WorldLogic& logic) {
  std::vector<StateUse> uses;
  for (std::size_t e = 0; e < logic.events.size(); ++e) {
    // Passing the index on makes each use point back to its event, so callers can look up
    // logic.events[use.event].
    const std::vector<StateUse> own = stateUses(logic.events[e], e);
    uses.insert(uses.end(), own.begin(), own.end());
  }
  return uses;
}

}  // namespace authoring
