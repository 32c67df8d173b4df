// The tarnbel executable: the command line, then a run of the game.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "app/command_line.h"
#include "app/run.h"
#include "hosts/sdl/sdl_host.h"
#include "version.h"

int main(int argc, char** argv) {
  // A closed standard output is a failed write, reported as such, not a signal that would
  // replace the program's own exit code.
  std::signal(SIGPIPE, SIG_IGN);
  app::CommandLine cl;
  try {
    cl = app::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const app::UsageError& e) {
    std::cerr << "tarnbel: " << e.what() << "\n" << app::usageLine << "\n";
    return 2;
  }
  if (cl.help) {
    std::cout << app::helpText();
    return 0;
  }
  if (cl.version) {
    std::cout << "tarnbel " TARNBEL_VERSION " (commit " TARNBEL_COMMIT ")\n";
    return 0;
  }
  const int code = app::run(cl, std::cout, std::cerr);
  if (hosts::devicesLeftOpen()) {
    // A stalled sound device is still in a write: exit would flush its buffer too and wait
    // with it. The game's own streams are flushed, and the process ends without the rest.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
  }
  return code;
}
