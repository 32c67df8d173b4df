// tarnbel-assets: packs, unpacks, checks and renders Tarnbel's data files.
#include <iostream>

#include "assets/commands.h"
#include "files/names.h"
#include "files/system.h"

int main(int argc, char** argv) {
  // A write past a file-size limit, or to a closed pipe, then fails with an error the tool
  // reports (leaving the old file in place) instead of killing it with a signal.
  files::keepFailedWritesAsErrors();
  return assets::runTool(files::programArguments(argc, argv), std::cout, std::cerr);
}
