// tarnbel-assets: packs, unpacks, checks and renders Tarnbel's data files.
#include <iostream>

#include "lib/commands.h"

int main(int argc, char** argv) {
  return assets::runTool(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
