// Running the real executables from end-to-end tests.
#pragma once

#include <sys/types.h>
#include <cstdio>
#include <string>

namespace e2e {

// What the game says on standard error before it plays a folder with a level and no sprite
// library, as tarnbel-test-level writes one.
inline const std::string noFiguresWarning =
    "tarnbel: there is no SPRITELIB.DAT in the current folder: the game plays without its "
    "figures (the hero, the scripted character and the boomerang are not drawn)\n";

// The line with which the game names the folder its search chose (no --data): `folder`, or
// the current folder `here` when `folder` is empty.
std::string playingLine(const std::string& folder, const std::string& here = "");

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
