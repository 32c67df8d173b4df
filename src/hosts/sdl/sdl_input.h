// The desktop's input: keys by their position as set-1 bytes, the first game controller or
// joystick on the game port, or a recording in their place.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "hosts/common/input/key_feed.h"
#include "hosts/common/input/recording.h"
#include "hosts/common/input/stick_feed.h"
#include "platform/input_event.h"

struct _SDL_GameController;
struct _SDL_Joystick;
union SDL_Event;

namespace hosts {

class SdlInput {
 public:
  // With a recording, its events in place of the keyboard and stick; else the first game
  // controller or joystick found now, if any, is the stick for the whole run.
  explicit SdlInput(std::optional<Recording> replay);
  ~SdlInput();
  SdlInput(const SdlInput&) = delete;
  SdlInput& operator=(const SdlInput&) = delete;

  bool joystickAttached() const { return joystickAttached_; }
  // A key, or a controller plugged in or out. Keys held when the window loses the focus are
  // let go with releaseHeldKeys.
  void handle(const SDL_Event& event);
  void releaseHeldKeys() { keys_.releaseHeldKeys(); }
  // The stick and its buttons go to the machine at the next tick as they are, moved or not.
  void sendStickAgain() { stickFeed_.sendAgain(); }
  // The window closed or a signal came: Escape at the next tick, replaying or not.
  void requestQuit() { keys_.requestQuit(); }
  // Appends the input that reaches the devices before tick `tick`.
  void collect(uint32_t tick, std::vector<platform::InputEvent>& events);

 private:
  void openController(int deviceIndex);
  void closeController();
  void readController(platform::InputEvent& stick, platform::InputEvent& buttons) const;

  std::optional<InputTimeline> replay_;
  KeyFeed keys_;
  bool joystickAttached_ = false;
  _SDL_GameController* controller_ = nullptr;
  _SDL_Joystick* joystick_ = nullptr;  // the controller's, or a plain joystick
  int32_t joystickInstance_ = -1;
  StickFeed stickFeed_;
};

}  // namespace hosts
