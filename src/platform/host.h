// What the machine needs from the place it runs in: the passing of time, input and sound.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/input_event.h"
#include "platform/opl.h"

namespace platform {

class Machine;

class Host {
 public:
  virtual ~Host() = default;

  // The main flow halts and nothing can happen before the timer tick due at `dueClocks` of
  // machine time (PIT input clocks since power-on). Returns when the machine may take that
  // tick: at once for virtual time, or when a real clock has reached it. The main flow is not
  // running meanwhile, so the host may read `machine` (video memory, the DAC) as it stands:
  // a frame read here is whole.
  virtual void waitForTick(const Machine& machine, uint64_t dueClocks) = 0;

  // Appends the input that reaches the devices before tick `tick` (right after the
  // interrupt of tick `tick` - 1, or at power-on for ticks 0 and 1).
  virtual void collectInput(uint32_t tick, std::vector<InputEvent>& events) = 0;

  // Asked once, at power-on: whether a stick is plugged into the game port for this run.
  virtual bool joystickAttached() const = 0;

  // A synthesiser register write, in the order the program made it.
  virtual void oplWrite(const OplWrite& write) = 0;

  // The writes so far were a replay that ran the machine to this moment (machine time
  // `clocks`, in tick `tick`) without being played: the synthesiser takes up the state they
  // left, `registers`, at once, so that the music goes on from there. Called once, before the
  // first tick the host takes after the replay. This default writes every register at that
  // stamp, which leaves any chip in that state; a host that knows what its chip holds may
  // write only what differs.
  virtual void oplTakeUp(const OplRegisters& registers, uint64_t clocks, uint32_t tick) {
    for (const uint8_t reg : oplTakeUpOrder()) oplWrite({clocks, reg, registers[reg], tick});
  }

  // The program's run is over (its exit handler has run, or a fault stopped it): a host with
  // a sound device silences it now, not after its latency, while the run's files are finished.
  virtual void programEnded() {}
};

}  // namespace platform
