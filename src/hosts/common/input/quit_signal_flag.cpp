// The quit signals' flag, shared by the POSIX and the Windows QuitSignals.
#include "hosts/common/input/quit_signal_flag.h"

#include "hosts/common/input/quit_signals.h"

namespace hosts {
namespace quitSignal {

volatile std::sig_atomic_t signalled = 0;

extern "C" void onQuitSignal(int) {
  signalled = 1;
}

}  // namespace quitSignal

bool QuitSignals::raised() const {
  return quitSignal::signalled != 0;
}

}  // namespace hosts
