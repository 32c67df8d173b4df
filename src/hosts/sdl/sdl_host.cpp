// The desktop host on SDL2: the clock, the events, and the window, input and sound joined.
#include "hosts/sdl/sdl_host.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "hosts/sdl/display_connection.h"
#include "platform/machine.h"
#include "platform/pit.h"

namespace hosts {
namespace {

// Beyond this a wait that comes back late (the process was stopped, the desktop stalled)
// starts the clock again from now: the missed ticks are lost, as a PC's interrupt controller
// would lose them, instead of being taken in a burst. Ordinary lateness is kept, so the tick
// rate does not drift.
constexpr std::chrono::milliseconds maxLateness{100};

// The longest the host sleeps past a tick's due time to take it with the next frame's (50 ms
// of machine time): well inside maxLateness, so that a burst is never taken for a stall, no
// longer than a frame of a slow game, and within what the sound's latency leaves for it.
constexpr uint64_t maxBurstClocks = platform::Pit::inputClockHz / 20;
constexpr std::chrono::milliseconds pollInterval{1};

// Set once, on the main flow, by a host's destructor.
bool leftOpen = false;

std::chrono::nanoseconds clocksToDuration(uint64_t clocks) {
  const uint64_t hz = platform::Pit::inputClockHz;
  return std::chrono::nanoseconds((clocks / hz) * 1'000'000'000ull +
                                  (clocks % hz) * 1'000'000'000ull / hz);
}

uint64_t durationToClocks(std::chrono::nanoseconds d) {
  const uint64_t ns = static_cast<uint64_t>(std::max<int64_t>(d.count(), 0));
  return (ns / 1'000'000'000ull) * platform::Pit::inputClockHz +
         (ns % 1'000'000'000ull) * platform::Pit::inputClockHz / 1'000'000'000ull;
}

}  // namespace

SdlHost::SdlHost(SdlHostOptions options) : quit_(options.quit) {
  window_ = std::make_unique<SdlWindow>(WindowOptions{
      .scale = options.scale, .fullscreen = options.fullscreen, .aspect = options.aspect});
  input_ = std::make_unique<SdlInput>(std::move(options.replay));
  if (options.renderer) {
    audio_ = std::make_unique<SdlAudio>(std::move(options.renderer), options.volumePercent);
    if (!audio_->open()) audio_.reset();
  }
}

SdlHost::~SdlHost() {
  if (audio_) {
    audio_->stop();
    // Late writes mean the audio side ran ahead of the game: the latency was too small for
    // this machine's audio device. TARNBEL_AUDIO_STATS=1 reports the figures in any case.
    const OplStream& s = audio_->stream();
    const char* stats = std::getenv("TARNBEL_AUDIO_STATS");
    if (s.lateWrites() > 0 || (stats && *stats == '1')) {
      std::cerr << "tarnbel: sound: " << audio_->deviceRateHz() << " Hz, "
                << audio_->deviceBufferSamples() << "-sample buffer, " << s.samplesRendered()
                << " samples rendered, " << s.lateWrites() << " writes late for their sample, "
                << s.mergedWrites() << " merged while the queue was full, "
                << s.driftCorrectionClocks() * 1000 / platform::Pit::inputClockHz
                << " ms moved for the audio device's clock, closest write "
                << (s.closestLeadSamples() == INT64_MAX
                        ? std::string("none")
                        : std::to_string(s.closestLeadSamples() * 1000 / audio_->chipRateHz()) +
                              " ms")
                << " ahead of its sample\n";
    }
  }
  // Neither a stalled sound device nor a lost display may hold the exit: SDL's shutdown would
  // wait for the one's thread and on the other's connection, so it is left to the process's
  // end when either happened.
  const bool audioClosed = !audio_ || audio_->close(std::chrono::milliseconds(500));
  audio_.reset();
  input_.reset();
  window_.reset();
  if (audioClosed && !displayConnectionLost())
    SDL_Quit();
  else
    leftOpen = true;
}

bool devicesLeftOpen() {
  return leftOpen;
}

void SdlHost::handleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      quitRequested_ = true;
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) input_->releaseHeldKeys();
      window_->invalidate();
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      window_->invalidate();
      break;
    case SDL_KEYDOWN:
      // Alt+Enter belongs to the window, not to the game.
      if ((event.key.keysym.scancode == SDL_SCANCODE_RETURN ||
           event.key.keysym.scancode == SDL_SCANCODE_KP_ENTER) &&
          (event.key.keysym.mod & KMOD_ALT)) {
        if (!event.key.repeat) window_->toggleFullscreen();
        break;
      }
      input_->handle(event);
      break;
    default:
      input_->handle(event);
      break;
  }
}

void SdlHost::collectInput(uint32_t tick, std::vector<platform::InputEvent>& events) {
  // The ticks of a burst follow one another within microseconds: SDL's queue is read again
  // only when time has passed since it was last read.
  const Clock::time_point now = Clock::now();
  if (now - lastPoll_ >= pollInterval) {
    lastPoll_ = now;
    SDL_Event event;
    while (SDL_PollEvent(&event)) handleEvent(event);
  }
  if (quit_ && quit_->raised()) quitRequested_ = true;
  // A lost display is the window's close: the game ends its own way and its outputs are kept.
  if (displayConnectionLost() && !quitRequested_) {
    std::cerr << "tarnbel: the connection to the display was lost; the game ends as if its "
                 "window were closed\n";
    quitRequested_ = true;
  }
  input_->collect(tick, events);
  if (quitRequested_ && !quitSent_) {
    // Closing the window or a signal: Escape, so that the game ends its own way.
    events.push_back({.kind = platform::InputEvent::Kind::key, .byte = quitKeyByte});
    quitSent_ = true;
  }
}

SdlHost::Clock::time_point SdlHost::dueTime(uint64_t clocks) const {
  return origin_ + clocksToDuration(clocks);
}

void SdlHost::waitForTick(const platform::Machine& machine, uint64_t dueClocks) {
  if (!started_) {
    started_ = true;
    origin_ = Clock::now() - clocksToDuration(machine.nowClocks());
    if (audio_) audio_->start();
  }
  if (window_->present(machine.vga())) cadence_.changedAfter(machine.ticks());
  if (audio_) {
    audio_->pump();
    audio_->keepLatency(machine.nowClocks());
  }
  const Clock::time_point due = dueTime(dueClocks);
  const Clock::time_point now = Clock::now();
  if (now > due + maxLateness) {
    origin_ += now - due;
    if (audio_) audio_->skip(durationToClocks(now - due));
    return;
  }
  // A plain sleep: the host's events are taken once a tick in collectInput, which is as soon
  // as they can matter to the machine. Waiting on SDL's event queue instead costs several
  // times the wake-ups, and with a joystick open SDL polls it every millisecond. A tick
  // whose due time a burst has passed returns at once.
  std::this_thread::sleep_until(dueTime(wakeClocks(machine, dueClocks)));
}

uint64_t SdlHost::wakeClocks(const platform::Machine& machine, uint64_t dueClocks) const {
  // The ticks before the next frame wait for it, with sound as well as silent: their writes
  // carry their own due times, and the stream's latency covers the burst's lateness.
  const uint32_t next = machine.ticks() + 1;
  const uint64_t ahead = uint64_t{cadence_.wakeTick(next) - next} * machine.pit().periodClocks();
  return ahead <= maxBurstClocks ? dueClocks + ahead : dueClocks;
}

void SdlHost::oplWrite(const platform::OplWrite& write) {
  if (audio_) audio_->push(write);
}

void SdlHost::programEnded() {
  if (audio_) audio_->stop();
}

}  // namespace hosts
