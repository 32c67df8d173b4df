// The catch-up in front of a live host.
#include "hosts/common/input/catch_up_host.h"

#include "platform/machine.h"

namespace hosts {

// Waits for ticks before liveTick_ return at once; the first one at or past it hands the
// synthesiser state over, once, before the live host waits.
void CatchUpHost::waitForTick(const platform::Machine& machine, uint64_t dueClocks) {
  // The wait is for the tick after the machine's last.
  if (machine.ticks() + 1 < liveTick_) return;
  if (!liveStarted_) {
    liveStarted_ = true;
    live_.oplTakeUp(replayed_, machine.nowClocks(), machine.ticks());
  }
  live_.waitForTick(machine, dueClocks);
}

void CatchUpHost::oplWrite(const platform::OplWrite& write) {
  // The switch follows the first live wait, not the tick number, so a write made before it still
  // lands in replayed_, where the last value per register wins.
  if (liveStarted_)
    live_.oplWrite(write);
  else
    replayed_[write.reg] = write.value;
}

void CatchUpHost::collectInput(uint32_t tick, std::vector<platform::InputEvent>& events) {
  if (tick < liveTick_) {
    // The caller's vector may already hold events, so only those appended here are noted.
    const std::size_t first = events.size();
    before_.take(tick, events);
    if (releaseHeld_)
      for (std::size_t i = first; i < events.size(); ++i)
        if (events[i].kind == platform::InputEvent::Kind::key) noteKey(events[i].byte);
    return;
  }
  if (releaseHeld_) {
    releaseHeld_ = false;
    for (std::size_t code = 0; code < held_.size(); ++code) {
      if (!held_[code]) continue;
      if (code >= 0x80)
        events.push_back({.tick = tick, .kind = platform::InputEvent::Kind::key, .byte = 0xE0});
      // Code 0x9D goes out as E0 9D, code 0x1D as 9D alone.
      events.push_back({.tick = tick,
                        .kind = platform::InputEvent::Kind::key,
                        .byte = static_cast<uint8_t>(code | 0x80)});
    }
  }
  live_.collectInput(tick, events);
}

void CatchUpHost::noteKey(uint8_t byte) {
  // Otherwise Pause's own 9D would mark a held 1D key as released.
  if (pauseBytes_ > 0) {
    --pauseBytes_;
    return;
  }
  if (byte == 0xE1) {  // Pause: E1 1D 45 E1 9D C5, made and broken at once
    pauseBytes_ = 5;
    return;
  }
  if (byte == 0xE0) {
    extended_ = true;
    return;
  }
  // E0 48 sets entry 0xC8 and E0 C8 clears it.
  const std::size_t code = (byte & 0x7Fu) | (extended_ ? 0x80u : 0u);
  extended_ = false;
  held_[code] = (byte & 0x80) == 0;
}

}  // namespace hosts
