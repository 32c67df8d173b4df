// The desktop host: a window showing video memory, a real-time tick, the keyboard and the first
// game controller on the game port, and an audio device; each part in a class of its own.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hosts/common/input/live_controls.h"
#include "hosts/common/input/quit_signals.h"
#include "hosts/common/input/recording.h"
#include "hosts/common/picture/frame_cadence.h"
#include "hosts/common/sound/opl_renderer.h"
#include "hosts/common/sound/shared_samples.h"
#include "hosts/common/time/tick_clock.h"
#include "hosts/sdl/sdl_audio.h"
#include "hosts/sdl/sdl_input.h"
#include "hosts/sdl/sdl_window.h"
#include "platform/host.h"

union SDL_Event;

namespace hosts {

struct SdlHostOptions {
  int scale = 0;  // window size as a multiple of the shown frame; 0: the largest that fits
  bool fullscreen = false;
  bool aspect = true;  // 320 x 200 shown as 4:3
  // Input from a recording in place of the keyboard and stick; closing still ends the game.
  std::optional<Recording> replay;
  // Makes what turns the synthesiser writes into sound, asked for the audio device's rate once
  // the device is open; no device is opened when empty.
  std::function<std::unique_ptr<OplRenderer>(uint32_t deviceRateHz)> renderer;
  // The emulator `renderer` makes, for a file of the same that would share its samples; empty
  // when no file may (a renderer that is not the emulator's).
  std::string rendererEmulator;
  int volumePercent = 100;
  // When given (it must outlive the host), SIGINT and SIGTERM end the game as Escape does.
  const QuitSignals* quit = nullptr;
};

// Whether a host, closing, left a device to the process's end: a sound device that stopped
// taking sound, or a window whose display was lost. The process must then end without
// flushing what it does not own (std::_Exit once its own streams are flushed): a normal exit
// would wait on the stalled device's buffers.
bool devicesLeftOpen();

class SdlHost : public platform::Host, public LiveControls, public SharedOplSamples {
 public:
  // Opens the window (throws SdlError when it cannot), the first game controller or
  // joystick found, and the audio device (without sound when there is none).
  explicit SdlHost(SdlHostOptions options);
  // Stops the audio and closes the window. Run it after the program
  // has ended, so that its exit handler and any error report come first.
  ~SdlHost() override;
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  void waitForTick(const platform::Machine& machine, uint64_t dueClocks) override;
  void collectInput(uint32_t tick, std::vector<platform::InputEvent>& events) override;
  bool joystickAttached() const override { return input_->joystickAttached(); }
  void oplWrite(const platform::OplWrite& write) override;
  // Taken up at the next wait, once the clock has placed the replayed machine time.
  void oplTakeUp(const platform::OplRegisters& registers, uint64_t clocks, uint32_t tick) override;
  // Escape, the window's close or a signal ended the game: the tune stops at once.
  void programEnded() override;

  // Backspace is the host's, never the machine's: it asks for a step back, which a window
  // replaying a recording never takes.
  bool sharesOpl(const std::string& emulator) const override;
  void shareOpl(OplStream::SampleTap tap) override;
  void stopSharingOpl() override;
  void renderOplTo(uint64_t clocks) override;

  bool takeStepBack() override;
  void showFaults(const std::vector<std::string>& lines) override;
  // Enter or C continues, N starts a new game, Escape or the window's close ends the game.
  StartChoice askAtStart(const std::vector<std::string>& lines) override;

 private:
  using Clock = std::chrono::steady_clock;

  void handleEvent(const SDL_Event& event);
  // Machine time to sleep until before the tick due at `dueClocks`.
  uint64_t wakeClocks(const platform::Machine& machine, uint64_t dueClocks) const;

  std::unique_ptr<SdlWindow> window_;
  std::unique_ptr<SdlInput> input_;
  std::unique_ptr<SdlAudio> audio_;  // null without sound
  std::string rendererEmulator_;
  const QuitSignals* quit_ = nullptr;
  bool displayLost_ = false;  // said once
  bool replaying_ = false;
  bool stepBackAsked_ = false;
  std::optional<platform::OplRegisters> takeUp_;  // a replay's state, for the next wait

  TickClock clock_;             // started at the first wait
  Clock::time_point lastPoll_;  // when SDL's events were last read
  FrameCadence cadence_;        // when the picture changes, to sleep through the ticks between
};

}  // namespace hosts
