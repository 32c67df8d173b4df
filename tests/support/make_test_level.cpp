// Writes a small generated EDITOR.DAT into a directory: walls around every room, with
// openings between neighbouring rooms, for running the game before the demo world exists.
#include <iostream>

#include "support/test_level.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: tarnbel-test-level DIR\n";
    return 2;
  }
  testing_support::TestLevel level;
  for (int row = 0; row < 220; row += 11) {
    for (int col = 0; col < 260; col += 13) {
      level.wallRoomBorder(col, row, static_cast<uint8_t>(10 + (col / 13 + row / 11) % 20));
      // Openings in the middle of each inner edge.
      if (col > 0) level.setRoomCell(col, row, 0, 5, 1);
      if (col < 247) level.setRoomCell(col, row, 12, 5, 1);
      if (row > 0) level.setRoomCell(col, row, 6, 0, 1);
      if (row < 209) level.setRoomCell(col, row, 6, 10, 1);
    }
  }
  try {
    level.write(std::filesystem::path(argv[1]) / "EDITOR.DAT");
  } catch (const std::exception& e) {
    std::cerr << "tarnbel-test-level: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
