// The desktop's window on SDL2.
#include "hosts/sdl/sdl_window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "hosts/common/picture/fault_box.h"
#include "hosts/sdl/display_connection.h"

namespace hosts {

SdlWindow::SdlWindow(const WindowOptions& options) : options_(options) {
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
  watchDisplayConnection(window_);
}

SdlWindow::~SdlWindow() {
  SDL_FreeSurface(staging_);
  // On a lost display SDL would wait for ever for the server to confirm the window is gone; a
  // window another client destroyed is gone already.
  if (!displayConnectionLost() && !windowDestroyed()) SDL_DestroyWindow(window_);
}

void SdlWindow::toggleFullscreen() {
  const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  redraw_ = true;
}

bool SdlWindow::present(const platform::Vga& vga) {
  // A new mode or new colours: every pixel is drawn again.
  const bool newPicture = shown_.update(vga);
  const bool graphics = shown_.graphics();
  // Between frames only the actors and their labels change: only the rows that differ from
  // what the window shows are scaled and sent to it, which keeps the game's CPU use small.
  const RowSpan changed = graphics ? changedRows(shownPixels_.data(), vga.memory()) : RowSpan{};
  const bool pictureChanged = newPicture || !changed.empty();
  // Fetched each time: a resize or a change to full screen replaces it.
  SDL_Surface* window = SDL_GetWindowSurface(window_);
  if (!window) {
    redraw_ = true;
    return pictureChanged;
  }
  // The fault box is drawn over the whole picture, so a picture under it is drawn whole.
  const bool full =
      redraw_ || newPicture || window != shownSurface_ || (!box_.empty() && !changed.empty());
  RowSpan rows{0, platform::Vga::frameHeight - 1};
  if (!full) {
    if (changed.empty()) return false;
    rows = changed;
  }
  redraw_ = false;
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
        return pictureChanged;
      }
    }
    target = staging_;
  }
  if (full) {
    for (int i = 0; i < platform::Vga::dacEntries; ++i) {
      const Colour c = shown_.colours()[i];
      shownColours_[i] = SDL_MapRGB(target->format, c.r, c.g, c.b);
    }
    SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
  }
  Rect drawn{0, 0, target->w, target->h};
  if (graphics || !box_.empty()) {
    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) {
      redraw_ = true;
      return pictureChanged;
    }
    auto* pixels = static_cast<uint32_t*>(target->pixels);
    if (graphics) {
      const Rect band = scaler_.draw(shownPixels_.data(), shownColours_,
                                     frameViewport(target->w, target->h, options_.aspect), pixels,
                                     target->pitch / 4, rows.first, rows.last);
      if (!full) drawn = band;
    }
    drawFaultBox(
        {.pixels = pixels, .pitch = target->pitch / 4, .width = target->w, .height = target->h},
        box_, std::max(1, target->h / platform::Vga::frameHeight),
        SDL_MapRGB(target->format, 255, 255, 255),
        notice_ ? SDL_MapRGB(target->format, 0, 48, 128) : SDL_MapRGB(target->format, 160, 0, 0));
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  }
  SDL_Rect area{drawn.x, drawn.y, drawn.w, drawn.h};
  if (area.w <= 0 || area.h <= 0) return pictureChanged;
  const bool blitted = target == window || SDL_BlitSurface(target, &area, window, &area) == 0;
  const bool sent = full ? SDL_UpdateWindowSurface(window_) == 0
                         : SDL_UpdateWindowSurfaceRects(window_, &area, 1) == 0;
  if (!blitted || !sent) redraw_ = true;  // try the whole frame again at the next wait
  return pictureChanged;
}

}  // namespace hosts
