// Signals that end the game as Escape does, on Windows: the C library's SIGINT (Ctrl+C) and
// SIGTERM, and a console's Ctrl+Break and close, which the library does not turn into a
// signal.
#include <windows.h>

#include <csignal>

#include "hosts/common/input/quit_signals.h"

namespace hosts {
namespace {

volatile std::sig_atomic_t signalled = 0;

extern "C" void onQuitSignal(int) {
  signalled = 1;
}

BOOL WINAPI onConsoleEvent(DWORD event) {
  if (event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT) {
    signalled = 1;
    return TRUE;
  }
  return FALSE;  // Ctrl+C goes on to SIGINT
}

}  // namespace

struct QuitSignals::Previous {
  void (*interrupt)(int) = SIG_DFL;
  void (*terminate)(int) = SIG_DFL;
};

QuitSignals::QuitSignals() : previous_(std::make_unique<Previous>()) {
  signalled = 0;
  previous_->interrupt = std::signal(SIGINT, onQuitSignal);
  previous_->terminate = std::signal(SIGTERM, onQuitSignal);
  ::SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

QuitSignals::~QuitSignals() {
  ::SetConsoleCtrlHandler(onConsoleEvent, FALSE);
  std::signal(SIGINT, previous_->interrupt);
  std::signal(SIGTERM, previous_->terminate);
}

bool QuitSignals::raised() const {
  return signalled != 0;
}

}  // namespace hosts
