// Signals that end the game as Escape does, on Windows: the C library's SIGINT (Ctrl+C) and
// SIGTERM, and a console's Ctrl+Break and close, which the library does not turn into a
// signal.
#include <windows.h>

#include <csignal>

#include "hosts/common/input/quit_signal_flag.h"
#include "hosts/common/input/quit_signals.h"

namespace hosts {
namespace {

BOOL WINAPI onConsoleEvent(DWORD event) {
  if (event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT) {
    quitSignal::signalled = 1;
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
  quitSignal::signalled = 0;
  previous_->interrupt = std::signal(SIGINT, quitSignal::onQuitSignal);
  previous_->terminate = std::signal(SIGTERM, quitSignal::onQuitSignal);
  ::SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

QuitSignals::~QuitSignals() {
  ::SetConsoleCtrlHandler(onConsoleEvent, FALSE);
  std::signal(SIGINT, previous_->interrupt);
  std::signal(SIGTERM, previous_->terminate);
}

}  // namespace hosts
