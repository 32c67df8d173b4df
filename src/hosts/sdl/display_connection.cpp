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
std::atomic<bool> destroyed{false};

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

// The window destroyed by another client (xdotool windowclose, a window manager's kill): every
// later request on it fails with an error that Xlib's own handler would end the process on.
// An error about the window is its close; any other goes to the handler there was before.
Window watched = 0;
XErrorHandler previousHandler = nullptr;

extern "C" int onError(Display* display, XErrorEvent* event) {
  if (watched != 0 && event->resourceid == watched) {
    destroyed = true;
    return 0;
  }
  return previousHandler ? previousHandler(display, event) : 0;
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
  watched = info.info.x11.window;
  previousHandler = XSetErrorHandler(onError);
#else
  (void)window;
#endif
}

bool displayConnectionLost() {
  return lost;
}

bool windowDestroyed() {
  return destroyed;
}

}  // namespace hosts
