// The tarnbel executable: the command line, then a run of the game.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>

#include "app/command_line.h"
#include "app/console.h"
#include "app/host_table.h"
#include "app/run.h"
#include "files/names.h"
#include "files/system.h"
#include "version.h"

int main(int argc, char** argv) {
  // A closed standard output is a failed write, reported as such, not a signal that would
  // replace the program's own exit code.
  files::keepFailedWritesAsErrors();
  // Started with no console to read it (a Start-menu entry), the game keeps its messages,
  // and a failure is shown in a message box.
  const bool boxed = app::prepareConsole();
  std::ostringstream keptOut, keptErr;
  std::ostream& out = boxed ? static_cast<std::ostream&>(keptOut) : std::cout;
  std::ostream& err = boxed ? static_cast<std::ostream&>(keptErr) : std::cerr;
  const auto explain = [&](int code) {
    if (boxed && code != 0 && !keptErr.str().empty()) app::showMessageBox(keptErr.str());
    return code;
  };
  app::CommandLine cl;
  try {
    cl = app::parseCommandLine(files::programArguments(argc, argv));
  } catch (const app::UsageError& e) {
    err << "tarnbel: " << e.what() << "\n" << app::usageLine() << "\n";
    return explain(2);
  }
  if (cl.help) {
    out << app::helpText();
    return 0;
  }
  if (cl.version) {
    out << "tarnbel " TARNBEL_VERSION " (commit " TARNBEL_COMMIT ")\n";
    return 0;
  }
  const int code = explain(app::run(cl, out, err));
  if (app::devicesLeftOpen()) {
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
