// tarnbel-assets: packs, unpacks, checks and renders Tarnbel's data files.
#include <csignal>
#include <iostream>

#include "assets/commands.h"

int main(int argc, char** argv) {
  // A write past a file-size limit, or to a closed pipe, then fails with an error the tool
  // reports (leaving the old file in place) instead of killing it with a signal.
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
  return assets::runTool(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
