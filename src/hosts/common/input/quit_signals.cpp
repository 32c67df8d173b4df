// Signals that end the game as Escape does, on POSIX systems.
#include "hosts/common/input/quit_signals.h"

#include <csignal>

#include "hosts/common/input/quit_signal_flag.h"

namespace hosts {

// The constructor installs one handler for both signals and keeps the actions it displaced here;
// the destructor puts those back.
struct QuitSignals::Previous {
  struct sigaction interrupt {};
  struct sigaction terminate {};
};

QuitSignals::QuitSignals() : previous_(std::make_unique<Previous>()) {
  // Cleared before the handlers go in, so that a signal arriving during construction is not wiped
  // out.
  quitSignal::signalled = 0;
  struct sigaction action {};
  action.sa_handler = quitSignal::onQuitSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &previous_->interrupt);
  sigaction(SIGTERM, &action, &previous_->terminate);
}

QuitSignals::~QuitSignals() {
  sigaction(SIGINT, &previous_->interrupt, nullptr);
  sigaction(SIGTERM, &previous_->terminate, nullptr);
}

}  // namespace hosts
