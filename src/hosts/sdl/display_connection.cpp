// The X connection's fatal-error handlers, replaced so that the game can end its own way.
#include "hosts/sdl/display_connection.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <atomic>
#include <cstring>

#ifdef TARNBEL_X11
#include <X11/Xlib.h>
#endif

namespace hosts {
namespace {

std::atomic<bool> lost{false};

#ifdef TARNBEL_X11
// Xlib calls this when the connection breaks; where it returns, Xlib would end the process.
extern "C" int onIoError(Display* /*display*/) {
  lost = true;
  return 0;
}

// Called after onIoError: returning lets the program go on, Xlib's calls on the broken
// connection then doing nothing.
extern "C" void onIoErrorExit(Display* /*display*/, void* /*data*/) {
  lost = true;
}
#endif

}  // namespace

void watchDisplayConnection(SDL_Window* window) {
#ifdef TARNBEL_X11
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  XSetIOErrorHandler(onIoError);
  XSetIOErrorExitHandler(info.info.x11.display, onIoErrorExit, nullptr);
#else
  (void)window;
#endif
}

bool displayConnectionLost() {
  return lost;
}

}  // namespace hosts
