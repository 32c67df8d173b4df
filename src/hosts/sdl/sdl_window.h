// The desktop's window: opening it at a whole scale that fits the desktop, and showing video
// memory in it through the DAC, sending only the rows that changed.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "hosts/common/picture/shown_frame.h"
#include "hosts/common/picture/viewport.h"
#include "platform/vga.h"

struct SDL_Window;
struct SDL_Surface;

namespace hosts {

class SdlError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct WindowOptions {
  int scale = 0;  // a multiple of the shown frame; 0: the largest that fits the desktop
  bool fullscreen = false;
  bool aspect = true;  // 320 x 200 shown as 4:3
};

class SdlWindow {
 public:
  // Starts SDL's video and opens the window titled Tarnbel; throws SdlError when there is no
  // display or no window can be opened. A scale larger than the desktop is reduced, with a
  // message on standard error.
  explicit SdlWindow(const WindowOptions& options);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Shows video memory as it stands: the whole picture after a change of mode, palette or
  // window, else only the rows that differ from what the window shows. Returns whether the
  // picture differs from the one shown before (its mode, palette or pixels), whatever the
  // window needed redrawing for.
  bool present(const platform::Vga& vga);
  // The next present draws everything (the window was exposed, resized or reset).
  void invalidate() { redraw_ = true; }
  void toggleFullscreen();
  // Lines drawn in a box over the picture from the next present on, outside video memory;
  // none: the picture alone.
  void showFaults(std::vector<std::string> lines) {
    box_ = std::move(lines);
    notice_ = false;
    redraw_ = true;
  }
  // The same for a question to the player, on paper of another colour than the faults'.
  void showNotice(std::vector<std::string> lines) {
    box_ = std::move(lines);
    notice_ = true;
    redraw_ = true;
  }

 private:
  WindowOptions options_;
  SDL_Window* window_ = nullptr;
  SDL_Surface* staging_ = nullptr;  // for a window whose pixels are not 32 bits
  FrameScaler scaler_;
  std::array<uint8_t, platform::Vga::frameBytes> shownPixels_{};
  ShownFrame shown_;
  std::array<uint32_t, platform::Vga::dacEntries> shownColours_{};  // in the window's format
  bool redraw_ = true;
  std::vector<std::string> box_;  // the faults, or the notice
  bool notice_ = false;
  const SDL_Surface* shownSurface_ = nullptr;  // the surface drawn into last
};

}  // namespace hosts
