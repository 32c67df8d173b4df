// The tarnbel executable: the command line, then a run of the game.
#include <iostream>

#include "app/command_line.h"
#include "app/run.h"
#include "files/system.h"
#include "version.h"

int main(int argc, char** argv) {
  // A closed standard output is a failed write, reported as such, not a signal that would
  // replace the program's own exit code.
  files::keepFailedWritesAsErrors();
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
  return app::run(cl, std::cout, std::cerr);
}
