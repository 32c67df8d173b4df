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

// Where machine time `clocks` (stalls included) stands on the page's clock.
EM_JS(void, tarnbel_page_sync, (double atMs, double clocks), {
  Module.page.sync(atMs, clocks);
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

double pageNowMs() {
  return tarnbel_page_now();
}

WebHost::WebHost() {
  platform::InputEvent stick, buttons;
  joystickAttached_ = readGamepad(stick, buttons);
}

void WebHost::waitForTick(const platform::Machine& machine, uint64_t /*dueClocks*/) {
  present(machine);
}

double WebHost::dueMs(const platform::Machine& machine, uint64_t clocks, double nowMs) {
  if (!clock_.started()) clock_.start(msToNs(nowMs), machine.nowClocks());
  return static_cast<double>(clock_.dueNs(clocks, msToNs(nowMs))) / 1e6;
}

void WebHost::syncSound(const platform::Machine& machine) {
  if (!clock_.started()) return;
  const uint64_t now = machine.nowClocks();
  tarnbel_page_sync(static_cast<double>(clock_.timeOf(now)) / 1e6,
                    static_cast<double>(now + clock_.skippedClocks()));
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
