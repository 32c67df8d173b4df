// How the game meets the console it was started from, one implementation per system
// (console_posix.cpp, console_windows.cpp).
#pragma once

#include <string>

namespace app {

// Sets the standard streams up before anything is written to them. True when the game was
// started without a console of its caller's (on Windows from the Start menu or Explorer, which
// give a console program a console window of its own, closed here): then its messages are
// shown in a message box instead.
bool prepareConsole();

// Shows `text` in a message box of the game's (on Windows); elsewhere does nothing.
void showMessageBox(const std::string& text);

}  // namespace app
