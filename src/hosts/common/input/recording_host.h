// A host in front of another that writes the input it hands the machine as a recording.
#pragma once

#include <ostream>

#include "hosts/common/input/recording.h"
#include "platform/host.h"

namespace hosts {

// Everything passes through to `inner`; the input of each tick is written to `out` as it is
// collected, so that a recording cut short by a crash still replays up to that point. The
// header holds `start`, the hero's start cell, when the session has one. `inner` and `out`
// must outlive it.
class RecordingHost : public platform::Host {
 public:
  RecordingHost(platform::Host& inner, std::ostream& out,
                std::optional<StartCell> start = std::nullopt);

  void waitForTick(const platform::Machine& machine, uint64_t dueClocks) override {
    inner_.waitForTick(machine, dueClocks);
  }
  void collectInput(uint32_t tick, std::vector<platform::InputEvent>& events) override;
  bool joystickAttached() const override { return inner_.joystickAttached(); }
  void oplWrite(const platform::OplWrite& write) override { inner_.oplWrite(write); }
  void programEnded() override { inner_.programEnded(); }

 private:
  platform::Host& inner_;
  std::ostream& out_;
};

}  // namespace hosts
