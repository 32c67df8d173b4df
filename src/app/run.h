// A run of the game from its parsed command line: the host, the machine, the program on it,
// and what the run writes.
#pragma once

#include <iosfwd>

#include "app/command_line.h"

namespace app {

// Plays the game as `cl` asks; the program's output goes to `out`, the game's own messages to
// `err`. Returns the exit code: the program's (0, or a DOS or runtime error number), 1 when
// no window could be opened or an output could not be created or written, 2 for a recording
// that cannot be read or an output that clashingOutput refuses, 70 when the machine itself
// stops.
int run(const CommandLine& cl, std::ostream& out, std::ostream& err);

}  // namespace app
