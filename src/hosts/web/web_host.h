// The browser host: a canvas showing video memory, a real-time clock for the page's loop, the
// page's keys, the first gamepad on the game port, and the synthesiser's writes handed to the
// page's audio worklet. Built with Emscripten only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "hosts/common/input/key_feed.h"
#include "hosts/common/input/stick_feed.h"
#include "hosts/common/time/tick_clock.h"
#include "hosts/web/page_frame.h"
#include "platform/host.h"

namespace hosts {

// The page's clock, performance.now(): milliseconds.
double pageNowMs();

class WebHost : public platform::Host {
 public:
  // Asks the page once whether a gamepad is there: the game port keeps that for the run.
  WebHost();

  // The page's loop paces the frames (see dueMs): a wait shows the frame when it changed, and
  // the machine takes the tick at once.
  void waitForTick(const platform::Machine& machine, uint64_t dueClocks) override;
  void collectInput(uint32_t tick, std::vector<platform::InputEvent>& events) override;
  bool joystickAttached() const override { return joystickAttached_; }
  void oplWrite(const platform::OplWrite& write) override;

  // From the page, between ticks: keys by their place in the set-1 key table, the focus
  // lost, the page left or another world started (KeyFeed).
  KeyFeed& keys() { return keys_; }
  // The page time (performance.now()'s milliseconds) at which the machine may go on from
  // machine time `clocks`, seen at `nowMs`; the first call starts the clock at the machine's
  // time. A machine more than TickClock::maxLatenessNs behind (a hidden tab, a pause) drops the
  // time it missed, and its later writes are placed that much further on.
  double dueMs(const platform::Machine& machine, uint64_t clocks, double nowMs);
  // Tells the page's sound where machine time stands on the page's clock, once the page's loop
  // has stepped the machine.
  void syncSound(const platform::Machine& machine);

 private:
  void present(const platform::Machine& machine);

  TickClock clock_;
  PageFrame frame_;

  KeyFeed keys_;

  bool joystickAttached_ = false;
  StickFeed stickFeed_;
};

}  // namespace hosts
