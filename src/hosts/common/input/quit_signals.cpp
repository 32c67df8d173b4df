// Signals that end the game as Escape does.
#include "hosts/common/input/quit_signals.h"

namespace hosts {
namespace {

volatile std::sig_atomic_t signalled = 0;

extern "C" void onQuitSignal(int) {
  signalled = 1;
}

}  // namespace

QuitSignals::QuitSignals() {
  signalled = 0;
  struct sigaction action {};
  action.sa_handler = onQuitSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &previousInt_);
  sigaction(SIGTERM, &action, &previousTerm_);
}

QuitSignals::~QuitSignals() {
  sigaction(SIGINT, &previousInt_, nullptr);
  sigaction(SIGTERM, &previousTerm_, nullptr);
}

bool QuitSignals::raised() const {
  return signalled != 0;
}

}  // namespace hosts
