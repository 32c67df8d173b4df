// Writes a small generated EDITOR.DAT into a directory: walls around every room, with
// openings between neighbouring rooms, for running the game before the demo world exists.
#include <iostream>

#include "support/test_level.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: tarnbel-test-level DIR\n";
    return 2;
  }
  const testing_support::TestLevel level = testing_support::TestLevel::walledRooms();
  try {
    level.write(std::filesystem::path(argv[1]) / "EDITOR.DAT");
  } catch (const std::exception& e) {
    std::cerr << "tarnbel-test-level: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
