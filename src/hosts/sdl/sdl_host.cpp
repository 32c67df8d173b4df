// The desktop host on SDL2.
#include "hosts/sdl/sdl_host.h"

#include <SDL.h>
#include <algorithm>
#include <cstdlib>

#include <cstring>
#include <iostream>
#include <thread>

#include "hosts/common/viewport.h"
#include "hosts/sdl/input_mapping.h"
#include "platform/game_port.h"
#include "platform/machine.h"
#include "platform/pit.h"

namespace hosts {
namespace {

// Beyond this a wait that comes back late (the process was stopped, the desktop stalled)
// starts the clock again from now: the missed ticks are lost, as a PC's interrupt controller
// would lose them, instead of being taken in a burst. Ordinary lateness is kept, so the tick
// rate does not drift.
constexpr std::chrono::milliseconds maxLateness{100};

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

SdlHost::SdlHost(SdlHostOptions options) : options_(std::move(options)) {
  // The host takes the signals itself, so that they end the game as Escape does whatever
  // the shell that started it did with them.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The frame is scaled here and handed to the window as plain pixels (shared memory on X11):
  // that costs far less than bringing up OpenGL for a 320 x 200 picture, and nothing waits
  // for the display's retrace. SDL_FRAMEBUFFER_ACCELERATION=1 in the environment overrides.
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  if (SDL_Init(SDL_INIT_VIDEO) != 0)
    throw SdlError(std::string("cannot start SDL video: ") + SDL_GetError());
  // With no display SDL falls back to drawing nowhere: the game would run unseen, so say so
  // instead, unless that is what SDL_VIDEODRIVER asked for.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if ((driver == "offscreen" || driver == "dummy") && !std::getenv("SDL_VIDEODRIVER")) {
    SDL_Quit();
    throw SdlError("no display to open a window on");
  }
  const bool aspect = options_.aspect;
  int scale = options_.scale;
  SDL_Rect usable{0, 0, 1024, 768};
  const bool knowDesktop = SDL_GetDisplayUsableBounds(0, &usable) == 0;
  if (scale <= 0) {
    scale = fittingScale(usable.w * 9 / 10, usable.h * 9 / 10, aspect);
  } else if (knowDesktop && !options_.fullscreen) {
    const int fits = fittingScale(usable.w, usable.h, aspect);
    if (scale > fits) {
      std::cerr << "tarnbel: --scale " << scale << " would open a " << shownWidth() * scale << " x "
                << shownHeight(aspect) * scale << " window on a " << usable.w << " x " << usable.h
                << " desktop; using --scale " << fits << ", the largest that fits\n";
      scale = fits;
    }
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE;
  if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow("Tarnbel", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             shownWidth() * scale, shownHeight(aspect) * scale, flags);
  if (!window_ || !SDL_GetWindowSurface(window_)) {
    const std::string why = SDL_GetError();
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
    throw SdlError("cannot open the window: " + why);
  }
  SDL_SetWindowMinimumSize(window_, 160, 100);

  if (options_.replay) {
    joystickAttached_ = options_.replay->joystickPresent;
    replay_.emplace(std::move(*options_.replay));
  } else if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
    for (int i = 0; i < SDL_NumJoysticks() && !joystick_; ++i) openController(i);
    joystickAttached_ = joystick_ != nullptr;
    // The port is empty for the whole run without a stick at start, so nothing needs to
    // watch for devices: that watching would cost a poll on every tick.
    if (!joystickAttached_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }
  if (options_.renderer) {
    audio_ = std::make_unique<SdlAudio>(std::move(options_.renderer), options_.volumePercent);
    if (!audio_->open()) audio_.reset();
  }
}

SdlHost::~SdlHost() {
  if (audio_) {
    // Late writes mean the audio side ran ahead of the game: the latency was too small for
    // this machine's audio device. TARNBEL_AUDIO_STATS=1 reports the figures in any case.
    const OplStream& s = audio_->stream();
    const char* stats = std::getenv("TARNBEL_AUDIO_STATS");
    if (s.lateWrites() > 0 || (stats && *stats == '1')) {
      std::cerr << "tarnbel: sound: " << audio_->deviceRateHz() << " Hz, "
                << audio_->deviceBufferSamples() << "-sample buffer, " << s.samplesRendered()
                << " samples rendered, " << s.lateWrites() << " writes late for their sample, "
                << s.mergedWrites() << " merged while the queue was full, "
                << s.driftCorrectionClocks() * 1000 / 1193182
                << " ms moved for the audio device's clock\n";
    }
  }
  audio_.reset();
  closeController();
  SDL_FreeSurface(staging_);
  SDL_DestroyWindow(window_);
  SDL_Quit();
}

void SdlHost::openController(int deviceIndex) {
  if (SDL_IsGameController(deviceIndex)) {
    controller_ = SDL_GameControllerOpen(deviceIndex);
    if (controller_) joystick_ = SDL_GameControllerGetJoystick(controller_);
  } else {
    joystick_ = SDL_JoystickOpen(deviceIndex);
  }
  if (!joystick_) return;
  joystickInstance_ = SDL_JoystickInstanceID(joystick_);
}

void SdlHost::closeController() {
  if (controller_) {
    SDL_GameControllerClose(controller_);
  } else if (joystick_) {
    SDL_JoystickClose(joystick_);
  }
  controller_ = nullptr;
  joystick_ = nullptr;
  joystickInstance_ = -1;
}

void SdlHost::readController(platform::InputEvent& stick, platform::InputEvent& buttons) const {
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
  stick.x = stickReads(twoAxes ? SDL_JoystickGetAxis(joystick_, 0) : Sint16{0});
  stick.y = stickReads(twoAxes ? SDL_JoystickGetAxis(joystick_, 1) : Sint16{0});
  buttons.button1 = SDL_JoystickNumButtons(joystick_) > 0 && SDL_JoystickGetButton(joystick_, 0);
  buttons.button2 = SDL_JoystickNumButtons(joystick_) > 1 && SDL_JoystickGetButton(joystick_, 1);
}

void SdlHost::releaseHeldKeys() {
  for (std::size_t sc = 0; sc < held_.size(); ++sc) {
    if (!held_[sc]) continue;
    held_[sc] = false;
    const KeyBytes b = setOneBytes(static_cast<SDL_Scancode>(sc), false);
    pendingBytes_.insert(pendingBytes_.end(), b.bytes.begin(), b.bytes.begin() + b.count);
  }
}

void SdlHost::handleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      quitRequested_ = true;
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) releaseHeldKeys();
      redraw_ = true;
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      redraw_ = true;
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const SDL_Scancode sc = event.key.keysym.scancode;
      const bool down = event.type == SDL_KEYDOWN;
      if (down && (sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER) &&
          (event.key.keysym.mod & KMOD_ALT)) {
        // Alt+Enter belongs to the window, not to the game.
        if (!event.key.repeat) {
          const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
          SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
          redraw_ = true;
        }
        break;
      }
      if (replay_ || sc < 0 || static_cast<std::size_t>(sc) >= held_.size()) break;
      // A release of a key not seen pressed (held when the focus came) is not passed on.
      if (!down && !held_[sc]) break;
      const KeyBytes b = setOneBytes(sc, down);
      if (b.count == 0) break;
      held_[sc] = down;  // a repeat sends its make code again, as a keyboard's typematic does
      pendingBytes_.insert(pendingBytes_.end(), b.bytes.begin(), b.bytes.begin() + b.count);
      break;
    }
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_JOYDEVICEREMOVED:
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

void SdlHost::pumpEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) handleEvent(event);
  if (quitSignals_.raised()) quitRequested_ = true;
}

void SdlHost::collectInput(uint32_t tick, std::vector<platform::InputEvent>& events) {
  pumpEvents();
  if (replay_) {
    replay_->take(tick, events);
  } else {
    for (uint8_t byte : pendingBytes_)
      events.push_back({.kind = platform::InputEvent::Kind::key, .byte = byte});
    if (joystickAttached_) {
      platform::InputEvent stick, buttons;
      readController(stick, buttons);
      if (!stickSent_ || stick.x != lastStick_.x || stick.y != lastStick_.y)
        events.push_back(stick);
      if (!stickSent_ || buttons.button1 != lastButtons_.button1 ||
          buttons.button2 != lastButtons_.button2) {
        events.push_back(buttons);
      }
      lastStick_ = stick;
      lastButtons_ = buttons;
      stickSent_ = true;
    }
  }
  pendingBytes_.clear();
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
  present(machine);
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
  // times the wake-ups, and with a joystick open SDL polls it every millisecond.
  std::this_thread::sleep_until(due);
}

void SdlHost::present(const platform::Machine& machine) {
  const platform::Vga& vga = machine.vga();
  const bool graphics = vga.mode() == 0x13;
  // Fetched each time: a resize or a change to full screen replaces it.
  SDL_Surface* window = SDL_GetWindowSurface(window_);
  if (!window) {
    redraw_ = true;
    return;
  }
  const bool full = redraw_ || graphics != shownGraphics_ || window != shownSurface_ ||
                    (graphics && vga.dac() != shownDac_);
  // Between frames only the actors and their labels change: only the rows that differ from
  // what the window shows are scaled and sent to it, which keeps the game's CPU use small.
  RowSpan rows{0, 199};
  if (!full) {
    if (!graphics) return;
    rows = changedRows(shownPixels_.data(), vga.memory());
    if (rows.empty()) return;
  }
  redraw_ = false;
  shownGraphics_ = graphics;
  shownSurface_ = window;
  std::memcpy(shownPixels_.data(), vga.memory(), shownPixels_.size());
  SDL_Surface* target = window;
  if (window->format->BytesPerPixel != 4) {
    if (!staging_ || staging_->w != window->w || staging_->h != window->h) {
      SDL_FreeSurface(staging_);
      staging_ =
          SDL_CreateRGBSurfaceWithFormat(0, window->w, window->h, 32, SDL_PIXELFORMAT_XRGB8888);
      if (!staging_) {
        redraw_ = true;
        return;
      }
    }
    target = staging_;
  }
  if (full) {
    shownDac_ = vga.dac();
    for (int i = 0; i < 256; ++i) {
      shownColours_[i] = SDL_MapRGB(target->format, platform::widenDac(shownDac_[3 * i]),
                                    platform::widenDac(shownDac_[3 * i + 1]),
                                    platform::widenDac(shownDac_[3 * i + 2]));
    }
    SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
  }
  Rect drawn{0, 0, target->w, target->h};
  if (graphics) {
    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) {
      redraw_ = true;
      return;
    }
    const Rect band = scaler_.draw(
        shownPixels_.data(), shownColours_, frameViewport(target->w, target->h, options_.aspect),
        static_cast<uint32_t*>(target->pixels), target->pitch / 4, rows.first, rows.last);
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    if (!full) drawn = band;
  }
  SDL_Rect area{drawn.x, drawn.y, drawn.w, drawn.h};
  if (area.w <= 0 || area.h <= 0) return;
  const bool blitted = target == window || SDL_BlitSurface(target, &area, window, &area) == 0;
  const bool sent = full ? SDL_UpdateWindowSurface(window_) == 0
                         : SDL_UpdateWindowSurfaceRects(window_, &area, 1) == 0;
  if (!blitted || !sent) redraw_ = true;  // try the whole frame again at the next wait
}

void SdlHost::oplWrite(const platform::OplWrite& write) {
  if (options_.tap) options_.tap(write);
  if (audio_) audio_->push(write);
}

}  // namespace hosts
