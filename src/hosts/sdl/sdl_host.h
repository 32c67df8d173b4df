// The desktop host: an SDL window showing video memory, a real-time tick, keyboard, the
// first game controller on the game port, and an audio device.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "hosts/common/opl_renderer.h"
#include "hosts/common/quit_signals.h"
#include "hosts/common/recording.h"
#include "hosts/common/viewport.h"
#include "hosts/sdl/sdl_audio.h"
#include "platform/host.h"

struct SDL_Window;
struct SDL_Surface;
struct _SDL_GameController;
struct _SDL_Joystick;
union SDL_Event;

namespace hosts {

class SdlError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct SdlHostOptions {
  int scale = 0;  // window size as a multiple of the shown frame; 0: the largest that fits
  bool fullscreen = false;
  bool aspect = true;  // 320 x 200 shown as 4:3
  // Input from a recording in place of the keyboard and stick; closing still ends the game.
  std::optional<Recording> replay;
  // What turns the synthesiser writes into sound; no audio device is opened when null.
  std::unique_ptr<OplRenderer> renderer;
  int volumePercent = 100;
  // Receives every synthesiser write when given.
  OplTap tap = nullptr;
};

class SdlHost : public platform::Host {
 public:
  // Opens the window (throws SdlError when it cannot), the first game controller or
  // joystick found, and the audio device (without sound when there is none). Also takes
  // SIGINT and SIGTERM, which end the game as Escape does, until destroyed.
  explicit SdlHost(SdlHostOptions options);
  // Stops the audio, closes the window and gives the signals back. Run it after the program
  // has ended, so that its exit handler and any error report come first.
  ~SdlHost() override;
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  void waitForTick(const platform::Machine& machine, uint64_t dueClocks) override;
  void collectInput(uint32_t tick, std::vector<platform::InputEvent>& events) override;
  bool joystickAttached() const override { return joystickAttached_; }
  void oplWrite(const platform::OplWrite& write) override;

 private:
  using Clock = std::chrono::steady_clock;

  void openController(int deviceIndex);
  void closeController();
  void handleEvent(const SDL_Event& event);
  void pumpEvents();
  void releaseHeldKeys();
  void present(const platform::Machine& machine);
  void readController(platform::InputEvent& stick, platform::InputEvent& buttons) const;
  Clock::time_point dueTime(uint64_t clocks) const;

  SdlHostOptions options_;
  SDL_Window* window_ = nullptr;
  SDL_Surface* staging_ = nullptr;  // for a window whose pixels are not 32 bits
  FrameScaler scaler_;
  std::unique_ptr<SdlAudio> audio_;  // null without sound

  // Time: machine time 0 is the moment of the first wait.
  bool started_ = false;
  Clock::time_point origin_;

  // Video: what the window shows, to present only what changed.
  std::array<uint8_t, 64000> shownPixels_{};
  std::array<uint8_t, 768> shownDac_{};
  std::array<uint32_t, 256> shownColours_{};  // shownDac_ in the window's pixel format
  bool shownGraphics_ = false;
  bool redraw_ = true;
  const SDL_Surface* shownSurface_ = nullptr;  // the surface drawn into last

  // Input.
  std::optional<InputTimeline> replay_;
  std::vector<uint8_t> pendingBytes_;
  std::array<bool, 512> held_{};  // by SDL scancode
  QuitSignals quitSignals_;
  bool quitRequested_ = false;
  bool quitSent_ = false;
  bool joystickAttached_ = false;
  _SDL_GameController* controller_ = nullptr;
  _SDL_Joystick* joystick_ = nullptr;  // the controller's, or a plain joystick
  int32_t joystickInstance_ = -1;
  bool stickSent_ = false;
  platform::InputEvent lastStick_;
  platform::InputEvent lastButtons_;
};

}  // namespace hosts
