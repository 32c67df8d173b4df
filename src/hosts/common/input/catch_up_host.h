// A host in front of a live one that first runs the machine through a recording at full speed.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "hosts/common/input/recording.h"
#include "platform/host.h"

namespace hosts {

// The ticks before `liveTick` are the recording's: their input is its events, and their waits
// return at once (virtual time, as headless). From `liveTick` on everything is `live`'s: its
// clock starts at that tick's wait and its input reaches the machine from that tick. The
// synthesiser writes of the replay are not played (they are stamped with the replayed machine
// time, long gone for a live device); `live` takes up the state they left just before that
// wait, and the writes after it go to `live` as they are made. The recording's events at
// `liveTick` or later are not played.
// Whether a stick is attached is the recording's: it is the power-on of the run it replays.
// With `releaseHeld`, the keys the recording left held are let go at `liveTick`, before the
// live host's input: a run stepped back to an earlier tick, where the player no longer holds
// what he held then. `live` must outlive it.
class CatchUpHost : public platform::Host {
 public:
  CatchUpHost(platform::Host& live, Recording before, uint32_t liveTick, bool releaseHeld = false)
      : live_(live),
        joystickAttached_(before.joystickPresent),
        before_(std::move(before)),
        liveTick_(liveTick),
        releaseHeld_(releaseHeld) {}

  void waitForTick(const platform::Machine& machine, uint64_t dueClocks) override;
  void collectInput(uint32_t tick, std::vector<platform::InputEvent>& events) override;
  bool joystickAttached() const override { return joystickAttached_; }
  void oplWrite(const platform::OplWrite& write) override;
  void programEnded() override { live_.programEnded(); }

  // Whether the live host has had a tick yet.
  bool live() const { return liveStarted_; }

 private:
  void noteKey(uint8_t byte);

  platform::Host& live_;
  bool joystickAttached_ = false;
  InputTimeline before_;
  uint32_t liveTick_ = 0;
  bool releaseHeld_ = false;
  bool liveStarted_ = false;
  platform::OplRegisters replayed_{};  // the state the replay's writes have left so far
  // The keys the recording's bytes hold down so far, by their make code, the extended ones
  // (after 0xE0) from 0x80 on.
  std::array<bool, 256> held_{};
  bool extended_ = false;  // the last byte was 0xE0
  int pauseBytes_ = 0;     // bytes of Pause's sequence still to come: they hold nothing
};

}  // namespace hosts
