// Running the real executables from end-to-end tests.
#pragma once

#include <sys/types.h>
#include <cstdio>
#include <string>

namespace e2e {

struct Result {
  int exitCode = -1;
  std::string output;  // standard output and standard error together
};

// Runs `command` in a shell and waits for it.
Result runCommand(const std::string& command);

// Whether `program` is on the PATH.
bool onPath(const std::string& program);

// Starts `command` in a shell without waiting. A command that ends by exec-ing the program
// (`cd d && exec prog`) leaves the returned id the program's.
pid_t startCommand(const std::string& command);
// Waits for a started command; its exit code, or -1 when it did not exit normally.
int waitForExit(pid_t pid);

}  // namespace e2e
