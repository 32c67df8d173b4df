// Signals that end the game as Escape does, on POSIX systems.
#include "hosts/common/input/quit_signals.h"

#include <csignal>

namespace hosts {
namespace {

volatile std::sig_atomic_t signalled = 0;

extern "C" void onQuitSignal(int) {
  signalled = 1;
}

}  // namespace

struct QuitSignals::Previous {
  struct sigaction interrupt {};
  struct sigaction terminate {};
};

QuitSignals::QuitSignals() : previous_(std::make_unique<Previous>()) {
  signalled = 0;
  struct sigaction action {};
  action.sa_handler = onQuitSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &previous_->interrupt);
  sigaction(SIGTERM, &action, &previous_->terminate);
}

QuitSignals::~QuitSignals() {
  sigaction(SIGINT, &previous_->interrupt, nullptr);
  sigaction(SIGTERM, &previous_->terminate, nullptr);
}

bool QuitSignals::raised() const {
  return signalled != 0;
}

}  // namespace hosts
