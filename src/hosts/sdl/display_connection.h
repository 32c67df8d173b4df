// The window's connection to its display: losing it (the X server gone, a dropped forwarded
// session, the window's client killed) ends the game as closing the window does, instead of
// ending the process at once with every output lost.
#pragma once

struct SDL_Window;

namespace hosts {

// After this, a lost connection to the display of `window` no longer ends the process: it
// only makes displayConnectionLost() true, and everything drawn from then on goes nowhere.
// Does nothing on a video driver other than X11's.
void watchDisplayConnection(SDL_Window* window);

// Whether the connection has been lost. Safe to ask from the main flow at any time.
bool displayConnectionLost();

// Whether another client destroyed the window while the connection lives on: from then on the
// errors Xlib reports about the window are swallowed instead of ending the process.
bool windowDestroyed();

}  // namespace hosts
