// What the machine needs from the place it runs in: the passing of time, and input.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/input_recording.h"

namespace platform {

class Host {
 public:
  virtual ~Host() = default;

  // The main flow halts and nothing can happen before the timer tick due at `dueClocks` of
  // machine time (PIT input clocks since power-on). Returns when the machine may take that
  // tick: at once for virtual time, or when a real clock has reached it.
  virtual void waitForTick(uint64_t dueClocks) = 0;

  // Appends the input that reaches the devices before tick `tick` (right after the
  // interrupt of tick `tick` - 1, or at power-on for ticks 0 and 1).
  virtual void collectInput(uint32_t tick, std::vector<InputEvent>& events) = 0;
};

}  // namespace platform
