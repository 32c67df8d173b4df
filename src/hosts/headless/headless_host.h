// The headless host: virtual time that advances only while the program waits, input from a
// recording, and the music into files. Runs as fast as the CPU allows and is deterministic to
// the bit.
#pragma once

#include "hosts/common/opl_renderer.h"
#include "hosts/common/quit_signals.h"
#include "hosts/common/recording.h"
#include "platform/host.h"

namespace hosts {

class HeadlessHost : public platform::Host {
 public:
  HeadlessHost() = default;
  // `quit`, when given, must outlive the host: once it is raised the host presses Escape at
  // the next tick. `tap`, when given, receives every synthesiser write.
  explicit HeadlessHost(Recording replay, const QuitSignals* quit = nullptr, OplTap tap = nullptr)
      : joystickAttached_(replay.joystickPresent),
        replay_(std::move(replay)),
        quit_(quit),
        tap_(std::move(tap)) {}

  // Virtual time jumps straight to the tick.
  void waitForTick(const platform::Machine& /*machine*/, uint64_t /*dueClocks*/) override {}
  void collectInput(uint32_t tick, std::vector<platform::InputEvent>& events) override {
    replay_.take(tick, events);
    if (quit_ && quit_->raised() && !quitSent_) {
      events.push_back({.kind = platform::InputEvent::Kind::key, .byte = quitKeyByte});
      quitSent_ = true;
    }
  }
  // The recording's "joystick present" line attaches a stick.
  bool joystickAttached() const override { return joystickAttached_; }
  void oplWrite(const platform::OplWrite& write) override {
    if (tap_) tap_(write);
  }

 private:
  bool joystickAttached_ = false;
  InputTimeline replay_;
  const QuitSignals* quit_ = nullptr;
  OplTap tap_;
  bool quitSent_ = false;
};

}  // namespace hosts
