// The timer service.
#include "input/timer.h"

namespace input {

void Timer::timerService() {
  ++frameTicks;
  const uint16_t before = chainAccumulator;
  chainAccumulator = static_cast<uint16_t>(chainAccumulator + timerDivisor);
  if (chainAccumulator < before) {
    // The previous handler keeps its old average rate and acknowledges the controller itself.
    machine_.callFar(oldTimerVector);
  } else {
    machine_.outb(platform::Pic::commandPort, platform::Pic::nonSpecificEoi);
  }
  musicTick_();
}

}  // namespace input
