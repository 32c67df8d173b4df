// The browser host on Emscripten, with the page's side in page.js.
#include "hosts/web/web_host.h"

#include <emscripten.h>

#include "hosts/common/input/set_one_keys.h"
#include "platform/game_port.h"
#include "platform/machine.h"

// The page's side. Module.page is the object page.js hands to the module.
// clang-format off
EM_JS(double, tarnbel_page_now, (), { return performance.now(); });

EM_JS(void, tarnbel_page_present, (const uint8_t* rgba, int bytes), {
  Module.page.present(HEAPU8.subarray(rgba, rgba + bytes));
});

// Both unwind the program's stack and return to the page's event loop until woken.
// `dueClocks` is the tick's machine time on the sound's time line (stalls included).
EM_JS(void, tarnbel_page_sleep_until, (double dueMs, double dueClocks), {
  Asyncify.handleSleep(function(wakeUp) { Module.page.sleepUntil(dueMs, dueClocks, wakeUp); });
});
EM_JS(void, tarnbel_page_pause, (), {
  Asyncify.handleSleep(function(wakeUp) { Module.page.pause(wakeUp); });
});

// The first gamepad as four values: left stick x and y (-32768 to 32767), south and east
// buttons (1 while pressed). 0 when there is none.
EM_JS(int, tarnbel_page_gamepad, (int32_t* out), {
  var pad = Module.page.gamepad();
  if (!pad) return 0;
  HEAP32[out >> 2] = pad.x;
  HEAP32[(out >> 2) + 1] = pad.y;
  HEAP32[(out >> 2) + 2] = pad.south ? 1 : 0;
  HEAP32[(out >> 2) + 3] = pad.east ? 1 : 0;
  return 1;
});

EM_JS(void, tarnbel_page_opl, (double clocks, int reg, int value), {
  Module.page.oplWrite(clocks, reg, value);
});
// clang-format on

namespace hosts {
namespace {

// The page gets its event loop back at least this often even when the machine is behind, so
// it can still draw, take keys and make sound.
constexpr double maxRunWithoutYieldMs = 50.0;

// Page time, performance.now()'s milliseconds, on the tick clock's nanoseconds.
int64_t msToNs(double ms) {
  return static_cast<int64_t>(ms * 1e6);
}

bool readGamepad(platform::InputEvent& stick, platform::InputEvent& buttons) {
  stick.kind = platform::InputEvent::Kind::stick;
  buttons.kind = platform::InputEvent::Kind::buttons;
  int32_t pad[4] = {};
  if (!tarnbel_page_gamepad(pad)) {
    // Unplugged: the one-shots never end, so every measurement times out.
    stick.x = stick.y = platform::GamePort::noSignal;
    return false;
  }
  stick.x = stickReads(static_cast<int16_t>(pad[0]));
  stick.y = stickReads(static_cast<int16_t>(pad[1]));
  buttons.button1 = pad[2] != 0;
  buttons.button2 = pad[3] != 0;
  return true;
}

}  // namespace

WebHost::WebHost() {
  platform::InputEvent stick, buttons;
  joystickAttached_ = readGamepad(stick, buttons);
}

void WebHost::waitForTick(const platform::Machine& machine, uint64_t dueClocks) {
  double now = tarnbel_page_now();
  if (!clock_.started()) {
    clock_.start(msToNs(now), machine.nowClocks());
    lastYieldMs_ = now;
  }
  if (pausePending_) {
    pausePending_ = false;
    present(machine);
    tarnbel_page_pause();
    now = tarnbel_page_now();
    lastYieldMs_ = now;
  }
  const double due = static_cast<double>(clock_.dueNs(dueClocks, msToNs(now))) / 1e6;
  if (due <= now && now - lastYieldMs_ < maxRunWithoutYieldMs) return;
  present(machine);
  tarnbel_page_sleep_until(due, static_cast<double>(dueClocks + clock_.skippedClocks()));
  lastYieldMs_ = tarnbel_page_now();
}

void WebHost::present(const platform::Machine& machine) {
  if (frame_.update(machine.vga())) {
    tarnbel_page_present(frame_.rgba(), PageFrame::width * PageFrame::height * 4);
  }
}

void WebHost::collectInput(uint32_t /*tick*/, std::vector<platform::InputEvent>& events) {
  keys_.collectKeys(events);
  if (joystickAttached_) {
    platform::InputEvent stick, buttons;
    readGamepad(stick, buttons);
    stickFeed_.collect(stick, buttons, events);
  }
  keys_.collectQuit(events);
}

void WebHost::oplWrite(const platform::OplWrite& write) {
  // The worklet keeps playing through a stall, so writes after one go that much later.
  tarnbel_page_opl(static_cast<double>(write.clocks + clock_.skippedClocks()), write.reg,
                   write.value);
}

}  // namespace hosts
