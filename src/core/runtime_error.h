// Fatal runtime errors: their numbers, and the unwinding that ends the program with one.
#pragma once

#include <cstdint>

#include "core/far_ptr.h"

namespace core {

// Error numbers of the fatal-error report, which are also the exit codes.
// A failed file operation reports the DOS error code itself (2 for a file not found, and so
// on: see DosError).
enum class RuntimeError : uint16_t {
  readError = 100,
  rangeCheck = 201,
  heapOverflow = 203,
  arithmeticOverflow = 215,
};

// Thrown to end the program; unwinds to Runtime::run, which runs the termination sequence.
struct Termination {
  uint16_t exitCode = 0;
  bool fatal = false;
  FarPtr errorAddress;
};

// Ends the program with the fatal error `error` (a runtime error number, or a DOS error code
// reported as one) at code address `site`: the one way every part of the engine raises one.
// It unwinds to Runtime::run, which runs the termination sequence and prints the report.
[[noreturn]] inline void raiseRuntimeError(uint16_t error, FarPtr site) {
  throw Termination{error, true, site};
}
[[noreturn]] inline void raiseRuntimeError(RuntimeError error, FarPtr site) {
  raiseRuntimeError(static_cast<uint16_t>(error), site);
}

}  // namespace core
