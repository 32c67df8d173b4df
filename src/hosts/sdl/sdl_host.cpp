// The desktop host on SDL2: the clock, the events, and the window, input and sound joined.
#include "hosts/sdl/sdl_host.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <thread>

#include "hosts/common/time/machine_time.h"
#include "hosts/sdl/display_connection.h"
#include "platform/machine.h"
#include "platform/vga.h"

namespace hosts {
namespace {

// The longest the host sleeps past a tick's due time to take it with the next frame's (50 ms
// of machine time): well inside maxLateness, so that a burst is never taken for a stall, no
// longer than a frame of a slow game, and within what the sound's latency leaves for it.
constexpr uint64_t maxBurstClocks = pitClockHz / 20;
constexpr std::chrono::milliseconds pollInterval{1};

// Set once, on the main flow, by a host's destructor.
bool leftOpen = false;

// Host time for the tick clock: nanoseconds on the monotonic clock.
int64_t nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

SdlHost::SdlHost(SdlHostOptions options)
    : rendererEmulator_(std::move(options.rendererEmulator)),
      quit_(options.quit),
      replaying_(options.replay.has_value()) {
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
    // Late writes, or samples the device took before they were rendered, mean the device ran
    // ahead of the game: the latency was too small for this machine's audio device.
    // TARNBEL_AUDIO_STATS=1 reports the figures in any case.
    const OplStream& s = audio_->stream();
    const char* stats = std::getenv("TARNBEL_AUDIO_STATS");
    const SampleRing& ring = audio_->ring();
    if (s.lateWrites() > 0 || audio_->shortSamples() > 0 || (stats && *stats == '1')) {
      std::cerr << "tarnbel: sound: " << audio_->deviceRateHz() << " Hz, "
                << audio_->deviceBufferSamples() << "-sample buffer, "
                << (audio_->resampling()
                        ? "resampled from " + std::to_string(audio_->rendererRateHz()) + " Hz, "
                        : "made at the device's rate, ")
                << (audio_->everShared() ? "its samples shared with the WAV, " : "")
                << s.samplesRendered() << " samples rendered, " << s.lateWrites()
                << " writes late for their sample, " << s.mergedWrites()
                << " merged while the queue was full, "
                << s.driftCorrectionClocks() * 1000 / pitClockHz
                << " ms moved for the audio device's clock, closest write "
                << (s.closestLeadSamples() == INT64_MAX
                        ? std::string("none")
                        : std::to_string(s.closestLeadSamples() * 1000 / audio_->rendererRateHz()) +
                              " ms")
                << " ahead of its sample, " << audio_->shortSamples()
                << " samples the device took before they were rendered, " << ring.droppedSamples()
                << " dropped, rendering " << static_cast<long>(audio_->renderCpuSeconds() * 1e6)
                << " us of CPU on the main flow";
      if (const double cpu = audio_->audioThreadCpuSeconds(); cpu >= 0)
        std::cerr << ", audio thread " << static_cast<long>(cpu * 1e6) << " us of CPU";
      std::cerr << "\n";
    }
  }
  // Neither a stalled sound device nor a lost display may hold the exit: SDL's shutdown would
  // wait for the one's thread and on the other's connection, so it is left to the process's
  // end when either happened. A destroyed window is left so too: closing the display would
  // report the errors of the requests still queued for it through Xlib's handler, which ends
  // the process.
  const bool audioClosed = !audio_ || audio_->close(std::chrono::milliseconds(500));
  audio_.reset();
  input_.reset();
  window_.reset();
  if (audioClosed && !SdlAudio::openingLeftBehind() && !displayConnectionLost() &&
      !windowDestroyed())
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
      input_->requestQuit();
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
      if (event.key.keysym.scancode == SDL_SCANCODE_BACKSPACE) {
        if (!event.key.repeat && !replaying_) stepBackAsked_ = true;
        break;
      }
      input_->handle(event);
      break;
    case SDL_KEYUP:
      if (event.key.keysym.scancode != SDL_SCANCODE_BACKSPACE) input_->handle(event);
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
  if (quit_ && quit_->raised()) input_->requestQuit();
  // A lost display is the window's close: the game ends its own way and its outputs are kept.
  if ((displayConnectionLost() || windowDestroyed()) && !displayLost_) {
    std::cerr << (displayConnectionLost()
                      ? "tarnbel: the connection to the display was lost; the game ends as if its "
                        "window were closed\n"
                      : "tarnbel: the window was destroyed by another program; the game ends as "
                        "if it were closed\n");
    displayLost_ = true;
    input_->requestQuit();
  }
  input_->collect(tick, events);
}

void SdlHost::waitForTick(const platform::Machine& machine, uint64_t dueClocks) {
  const bool starting = !clock_.started();
  if (starting) clock_.start(nowNs(), machine.nowClocks());
  if (window_->present(machine.vga())) cadence_.changedAfter(machine.ticks());
  const uint64_t now = machine.nowClocks();
  if (audio_) audio_->pump();
  const uint64_t skippedBefore = clock_.skippedClocks();
  clock_.dueNs(dueClocks, nowNs());
  const bool skipped = clock_.skippedClocks() != skippedBefore;
  if (audio_) {
    // A run taken up at a later tick (a save) starts its sound there.
    if (starting) audio_->startAt(now);
    if (skipped) audio_->skip(clock_.skippedClocks() - skippedBefore);
    // After a replay (a step back, a reload) the chip takes up its state here, where the
    // clock has placed the replayed machine time: the jump of a step back is taken as a
    // stall, so the state lands at the sample now due, never in the past.
    if (takeUp_) audio_->takeUp(*takeUp_, now);
  }
  takeUp_.reset();
  const int64_t wakeNs = skipped ? 0 : clock_.timeOf(wakeClocks(machine, dueClocks));
  if (audio_) {
    // Every write up to now is in. Their samples are rendered here, on the main flow, once a
    // frame: as the host goes to sleep after a frame's burst of ticks, or once a burst's worth
    // is waiting (a game too slow to sleep), so that the emulator runs through a frame's
    // samples at once with its tables in the cache, while the device plays what was rendered
    // the latency before.
    // The latency is kept first, so that a correction that places later writes earlier
    // starts from the samples not yet rendered.
    audio_->keepLatency(now);
    if (starting || skipped || wakeNs > nowNs() || audio_->unrenderedClocks(now) >= maxBurstClocks)
      audio_->render(now);
    if (starting) audio_->start();
  }
  if (skipped) return;
  // A plain sleep: the host's events are taken once a tick in collectInput, which is as soon
  // as they can matter to the machine. Waiting on SDL's event queue instead costs several
  // times the wake-ups, and with a joystick open SDL polls it every millisecond. A tick
  // whose due time a burst has passed returns at once.
  std::this_thread::sleep_until(
      std::chrono::steady_clock::time_point(std::chrono::nanoseconds(wakeNs)));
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

void SdlHost::oplTakeUp(const platform::OplRegisters& registers, uint64_t /*clocks*/,
                        uint32_t /*tick*/) {
  takeUp_ = registers;
}

bool SdlHost::sharesOpl(const std::string& emulator) const {
  return audio_ && !rendererEmulator_.empty() && emulator == rendererEmulator_ &&
         audio_->canShare();
}

void SdlHost::shareOpl(OplStream::SampleTap tap) {
  if (audio_) audio_->share(std::move(tap));
}

void SdlHost::stopSharingOpl() {
  if (audio_) audio_->unshare();
}

void SdlHost::renderOplTo(uint64_t clocks) {
  if (audio_) audio_->render(clocks);
}

bool SdlHost::takeStepBack() {
  if (!stepBackAsked_) return false;
  stepBackAsked_ = false;
  input_->releaseHeldKeys();
  // The replay leaves the game port as the stick was at the earlier tick; a stick held still
  // since would otherwise send nothing until it moves.
  input_->sendStickAgain();
  return true;
}

void SdlHost::showFaults(const std::vector<std::string>& lines) {
  window_->showFaults(lines);
}

StartChoice SdlHost::askAtStart(const std::vector<std::string>& lines) {
  // Video memory at power-on: nothing but the box is drawn on black.
  const platform::Vga blank;
  window_->showNotice(lines);
  std::optional<StartChoice> answer;
  while (!answer) {
    window_->present(blank);
    SDL_Event event;
    for (bool got = SDL_WaitEventTimeout(&event, 50) != 0; got && !answer;
         got = SDL_PollEvent(&event) != 0) {
      if (event.type == SDL_QUIT) {
        answer = StartChoice::quit;
      } else if (event.type == SDL_KEYDOWN) {
        // The keys of the answer are the window's: their releases, later, find them not held
        // and reach no game.
        const SDL_Scancode key = event.key.keysym.scancode;
        if ((key == SDL_SCANCODE_RETURN || key == SDL_SCANCODE_KP_ENTER) &&
            (event.key.keysym.mod & KMOD_ALT)) {
          if (!event.key.repeat) window_->toggleFullscreen();
        } else if (key == SDL_SCANCODE_RETURN || key == SDL_SCANCODE_KP_ENTER ||
                   key == SDL_SCANCODE_C) {
          answer = StartChoice::continueSave;
        } else if (key == SDL_SCANCODE_N) {
          answer = StartChoice::newGame;
        } else if (key == SDL_SCANCODE_ESCAPE) {
          answer = StartChoice::quit;
        }
      } else if (event.type == SDL_WINDOWEVENT || event.type == SDL_RENDER_TARGETS_RESET ||
                 event.type == SDL_RENDER_DEVICE_RESET) {
        window_->invalidate();
      } else if (event.type != SDL_KEYUP) {
        input_->handle(event);  // a controller plugged in or out
      }
    }
    if ((quit_ && quit_->raised()) || displayConnectionLost() || windowDestroyed())
      answer = StartChoice::quit;
  }
  window_->showNotice({});
  if (*answer == StartChoice::quit) input_->requestQuit();
  return *answer;
}

void SdlHost::programEnded() {
  if (audio_) audio_->stop();
}

}  // namespace hosts
