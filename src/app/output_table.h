// The outputs of the game, one row each: the command line, its help and usage, the checks
// before a run, the session's files, the README's options table and the man page all read
// this table (the last two are held to it by a test). A new output is a row and its sink.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "app/outputs.h"

namespace app {

// Every output, in the order the usage line and the help name them and the checks look at
// them.
std::span<const OutputRow> outputTable();
// The row of `option` ("--wav"); null when it is no output.
const OutputRow* findOutput(std::string_view option);

// Adds `request` to `requests`, kept in the table's order (requests of one repeatable row in
// the order given); a request of a row that is not repeatable replaces the one there.
void addOutput(std::vector<OutputRequest>& requests, OutputRequest request);

}  // namespace app
