// The flag that the quit signals raise, on every system: set from a signal handler, read as
// QuitSignals::raised.
#pragma once

#include <csignal>

namespace hosts::quitSignal {

// Raised by the handlers; cleared as a QuitSignals starts listening.
extern volatile std::sig_atomic_t signalled;

// The handler of SIGINT and SIGTERM: raises the flag and nothing else.
extern "C" void onQuitSignal(int);

}  // namespace hosts::quitSignal
