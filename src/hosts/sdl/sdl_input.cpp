// The desktop's keyboard and game controller on SDL2.
#include "hosts/sdl/sdl_input.h"

#include <SDL.h>

#include "hosts/sdl/input_mapping.h"
#include "platform/game_port.h"

namespace hosts {

// Gathers key, stick and quit events for the game, live from SDL or out of a recording. handle
// takes SDL events as they come and updates the keys or the open device; collect then appends what
// is due at a tick, reading the stick afresh each time. joystickAttached_ is settled once, here,
// while joystick_ may go null and be filled again, so an unplugged stick stays distinct from a
// port that never had one.
SdlInput::SdlInput(std::optional<Recording> replay) {
  if (replay) {
    joystickAttached_ = replay->joystickPresent;
    replay_.emplace(std::move(*replay));
  } else if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
    // A device that fails to open leaves joystick_ null, so the next index is tried.
    for (int i = 0; i < SDL_NumJoysticks() && !joystick_; ++i) openController(i);
    joystickAttached_ = joystick_ != nullptr;
    // The port is empty for the whole run without a stick at start, so nothing needs to
    // watch for devices: that watching would cost a poll on every tick.
    if (!joystickAttached_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }
}

SdlInput::~SdlInput() {
  closeController();
}

void SdlInput::openController(int deviceIndex) {
  if (SDL_IsGameController(deviceIndex)) {
    controller_ = SDL_GameControllerOpen(deviceIndex);
    if (controller_) joystick_ = SDL_GameControllerGetJoystick(controller_);
  } else {
    joystick_ = SDL_JoystickOpen(deviceIndex);
  }
  if (!joystick_) return;
  joystickInstance_ = SDL_JoystickInstanceID(joystick_);
}

void SdlInput::closeController() {
  // Closing a controller also releases the joystick obtained from it, so only a plain joystick is
  // closed directly.
  if (controller_) {
    SDL_GameControllerClose(controller_);
  } else if (joystick_) {
    SDL_JoystickClose(joystick_);
  }
  controller_ = nullptr;
  joystick_ = nullptr;
  joystickInstance_ = -1;
}

void SdlInput::readController(platform::InputEvent& stick, platform::InputEvent& buttons) const {
  stick.kind = platform::InputEvent::Kind::stick;
  buttons.kind = platform::InputEvent::Kind::buttons;
  if (!joystick_) {
    // Unplugged: the one-shots never end, so every measurement times out.
    stick.x = stick.y = platform::GamePort::noSignal;
    return;
  }
  if (controller_) {
    stick.x = stickReads(SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_LEFTX));
    stick.y = stickReads(SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_LEFTY));
    buttons.button1 = SDL_GameControllerGetButton(controller_, SDL_CONTROLLER_BUTTON_A) != 0;
    buttons.button2 = SDL_GameControllerGetButton(controller_, SDL_CONTROLLER_BUTTON_B) != 0;
    return;
  }
  const bool twoAxes = SDL_JoystickNumAxes(joystick_) >= 2;
  // With fewer than two axes both read 0, the centre, rather than an axis that does not exist.
  stick.x = stickReads(twoAxes ? SDL_JoystickGetAxis(joystick_, 0) : Sint16{0});
  stick.y = stickReads(twoAxes ? SDL_JoystickGetAxis(joystick_, 1) : Sint16{0});
  buttons.button1 = SDL_JoystickNumButtons(joystick_) > 0 && SDL_JoystickGetButton(joystick_, 0);
  buttons.button2 = SDL_JoystickNumButtons(joystick_) > 1 && SDL_JoystickGetButton(joystick_, 1);
}

void SdlInput::handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (!replay_)
        keys_.keyChanged(keyIndexOf(event.key.keysym.scancode), event.type == SDL_KEYDOWN);
      break;
    }
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_JOYDEVICEREMOVED:
      // A controller's removal can arrive as both event types; the first clears joystick_, so the
      // second does nothing. Here `which` is an instance id.
      if (joystick_ && event.jdevice.which == joystickInstance_) closeController();
      break;
    case SDL_JOYDEVICEADDED:
      // The stick that was there at start-up plugged back in.
      if (joystickAttached_ && !joystick_ && !replay_) openController(event.jdevice.which);
      break;
    default:
      break;
  }
}

void SdlInput::collect(uint32_t tick, std::vector<platform::InputEvent>& events) {
  if (replay_) {
    replay_->take(tick, events);
  } else {
    keys_.collectKeys(events);
    // Tests the start-up flag, not joystick_, so an unplugged stick still reports its timeouts.
    if (joystickAttached_) {
      platform::InputEvent stick, buttons;
      readController(stick, buttons);
      stickFeed_.collect(stick, buttons, events);
    }
  }
  keys_.collectQuit(events);
}

}  // namespace hosts
