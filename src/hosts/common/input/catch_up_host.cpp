// The catch-up in front of a live host.
#include "hosts/common/input/catch_up_host.h"

#include "platform/machine.h"

namespace hosts {

void CatchUpHost::waitForTick(const platform::Machine& machine, uint64_t dueClocks) {
  // The wait is for the tick after the machine's last.
  if (machine.ticks() + 1 < liveTick_) return;
  liveStarted_ = true;
  live_.waitForTick(machine, dueClocks);
}

void CatchUpHost::collectInput(uint32_t tick, std::vector<platform::InputEvent>& events) {
  if (tick < liveTick_) {
    before_.take(tick, events);
    return;
  }
  live_.collectInput(tick, events);
}

}  // namespace hosts
