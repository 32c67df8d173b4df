// The tarnbel-assets command line: pack, unpack, check and render Tarnbel's data files.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace assets {

// Runs one command line (without the program name). Output goes to `out`, faults and errors to
// `err`. Returns the exit code: 0 done, 1 a check found faults or a file could not be read or
// written, 2 a usage error. Never throws for bad input.
int runTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace assets
