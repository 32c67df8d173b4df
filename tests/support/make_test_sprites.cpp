// Writes a test SPRITELIB.DAT into a directory: 28 figures that tell the actors, their
// facings and their walking frames apart, for running the game before the demo sprites exist.
#include <exception>
#include <iostream>

#include "support/test_sprites.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: tarnbel-test-sprites DIR\n";
    return 2;
  }
  try {
    testing_support::writeTestSpriteLibrary(std::filesystem::path(argv[1]) / "SPRITELIB.DAT");
  } catch (const std::exception& e) {
    std::cerr << "tarnbel-test-sprites: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
