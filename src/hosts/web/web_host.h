// The browser host: a canvas showing video memory, a real-time tick driven by the page's
// animation frames, the page's keys, the first gamepad on the game port, and the synthesiser's
// writes handed to the page's audio worklet. Built with Emscripten only.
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

class WebHost : public platform::Host {
 public:
  // Asks the page once whether a gamepad is there: the game port keeps that for the run.
  WebHost();

  // Shows the frame and gives the page back its event loop until the tick is due (the
  // program's stack is unwound and rewound around it). A tick already due is taken at once,
  // unless the page has not had its turn for a while.
  void waitForTick(const platform::Machine& machine, uint64_t dueClocks) override;
  void collectInput(uint32_t tick, std::vector<platform::InputEvent>& events) override;
  bool joystickAttached() const override { return joystickAttached_; }
  void oplWrite(const platform::OplWrite& write) override;

  // From the page, between ticks: keys by their place in the set-1 key table, the focus
  // lost, the page left or another world started (KeyFeed).
  KeyFeed& keys() { return keys_; }
  // The next wait shows the frame and holds the machine until the page resumes it.
  void pauseAtNextWait() { pausePending_ = true; }

 private:
  void present(const platform::Machine& machine);

  TickClock clock_;
  PageFrame frame_;
  double lastYieldMs_ = 0;
  bool pausePending_ = false;

  KeyFeed keys_;

  bool joystickAttached_ = false;
  StickFeed stickFeed_;
};

}  // namespace hosts
