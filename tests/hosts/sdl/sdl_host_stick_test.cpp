// The desktop host's stick across a step back, on SDL's dummy video driver and a virtual
// joystick held still the whole time: the machine started again must read it as it is, not as
// the replayed input left the game port.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/data_files.h"
#include "app/explain.h"
#include "app/session.h"
#include "app/watch_run.h"
#include "hosts/common/input/set_one_keys.h"
#include "hosts/sdl/sdl_host.h"
#include "platform/game_port.h"
#include "platform/machine.h"
#include "support/test_level.h"

namespace hosts {
namespace {

namespace fs = std::filesystem;

void pressKey(SDL_Scancode code) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.keysym.scancode = code;
  SDL_PushEvent(&event);
}

// The window in front of the session: Backspace pressed at tick 20, Escape 20 ticks into the
// session started again; the game port's stick looked at on every tick after the step back.
class PlayerAtTheWindow : public platform::Host, public LiveControls {
 public:
  explicit PlayerAtTheWindow(SdlHost& window) : window_(window) {}

  void waitForTick(const platform::Machine& machine, uint64_t dueClocks) override {
    if (!steppedBack && machine.ticks() == 20) pressKey(SDL_SCANCODE_BACKSPACE);
    if (steppedBack) {
      stickAfter.push_back(machine.gamePort().stickX());
      if (stickAfter.size() == 20) pressKey(SDL_SCANCODE_ESCAPE);
    } else if (machine.ticks() >= 4) {
      stickBefore = machine.gamePort().stickX();
    }
    window_.waitForTick(machine, dueClocks);
  }
  void collectInput(uint32_t tick, std::vector<platform::InputEvent>& events) override {
    window_.collectInput(tick, events);
  }
  bool joystickAttached() const override { return window_.joystickAttached(); }
  void oplWrite(const platform::OplWrite& write) override { window_.oplWrite(write); }
  bool takeStepBack() override {
    const bool asked = window_.takeStepBack();
    steppedBack = steppedBack || asked;
    return asked;
  }
  void showFaults(const std::vector<std::string>& lines) override { window_.showFaults(lines); }
  StartChoice askAtStart(const std::vector<std::string>& lines) override {
    return window_.askAtStart(lines);
  }

  bool steppedBack = false;
  uint16_t stickBefore = 0;
  std::vector<uint16_t> stickAfter;

 private:
  SdlHost& window_;
};

TEST(SdlHostStick, AStickHeldStillAcrossAStepBackIsReadAsItIsNow) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
  const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 2, 0);
  ASSERT_GE(device, 0) << SDL_GetError();
  SDL_Joystick* stick = SDL_JoystickOpen(device);
  ASSERT_NE(stick, nullptr) << SDL_GetError();
  // Held hard left and up from before the window opens to its end.
  ASSERT_EQ(SDL_JoystickSetVirtualAxis(stick, 0, -32768), 0);
  ASSERT_EQ(SDL_JoystickSetVirtualAxis(stick, 1, -32768), 0);
  SDL_JoystickUpdate();
  const uint16_t held = stickReads(-32768);
  ASSERT_NE(held, platform::GamePort::centreReads);

  testing_support::TempDir dir;
  for (const char* file : {"EDITOR.DAT", "SPRITELIB.DAT"})
    fs::copy_file(fs::path(TARNBEL_DATA_DIR) / file, dir.path() / file);
  {
    SdlHostOptions windowOptions;
    windowOptions.scale = 1;  // no sound: no renderer
    SdlHost window(std::move(windowOptions));
    ASSERT_TRUE(window.joystickAttached());
    PlayerAtTheWindow player(window);
    app::SessionOptions options;
    options.data = app::findDataFiles(dir.path().string());
    options.lastFrame = 100;  // a bound: Escape ends the run long before
    std::ostringstream out, err;
    const app::LivePlay played =
        app::playLive(player, &player, options, app::ExitContext{}, nullptr, nullptr, 0, out, err);
    EXPECT_EQ(played.result.code, 0) << err.str();
    ASSERT_TRUE(player.steppedBack) << err.str();
    EXPECT_EQ(player.stickBefore, held);
    // Back to power-on, which starts the port centred; from the first tick live on, the
    // stick as it is held.
    ASSERT_GE(player.stickAfter.size(), 3u);
    for (std::size_t i = 1; i < player.stickAfter.size(); ++i)
      EXPECT_EQ(player.stickAfter[i], held) << "tick " << i << " after the step back";
    EXPECT_NE(played.input.find("stick " + std::to_string(held)), std::string::npos)
        << played.input;
  }
  // The window's close quit SDL, and with it the virtual stick.
  SDL_Quit();
}

}  // namespace
}  // namespace hosts
