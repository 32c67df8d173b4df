// The headless host: virtual time that advances only while the program waits, input from a
// recording, and the music into files. Runs as fast as the CPU allows and is deterministic to
// the bit.
#pragma once

#include "hosts/common/input/key_feed.h"
#include "hosts/common/input/quit_signals.h"
#include "hosts/common/input/recording.h"
#include "platform/host.h"

namespace hosts {

class HeadlessHost : public platform::Host {
 public:
  HeadlessHost() = default;
  // `quit`, when given, must outlive the host: once it is raised the host presses Escape at
  // the next tick.
  // With `endTick` not 0, Escape is pressed at that tick, as the player would.
  explicit HeadlessHost(Recording replay, const QuitSignals* quit = nullptr, uint32_t endTick = 0)
      : joystickAttached_(replay.joystickPresent),
        replay_(std::move(replay)),
        quit_(quit),
        endTick_(endTick) {}

  // Virtual time jumps straight to the tick.
  void waitForTick(const platform::Machine& /*machine*/, uint64_t /*dueClocks*/) override {}
  void collectInput(uint32_t tick, std::vector<platform::InputEvent>& events) override {
    replay_.take(tick, events);
    if ((quit_ && quit_->raised()) || (endTick_ != 0 && tick >= endTick_)) keys_.requestQuit();
    keys_.collectQuit(events);
  }
  // The recording's "joystick present" line attaches a stick.
  bool joystickAttached() const override { return joystickAttached_; }
  // Nothing sounds: the session's files take the writes.
  void oplWrite(const platform::OplWrite& /*write*/) override {}

 private:
  bool joystickAttached_ = false;
  InputTimeline replay_;
  const QuitSignals* quit_ = nullptr;
  uint32_t endTick_ = 0;
  KeyFeed keys_;  // only its Escape: the keys come from the recording
};

}  // namespace hosts
