// Fuzzes the level file as the program reads it: any EDITOR.DAT loads or ends with the DOS or
// read error, and every room of what loaded is painted into a background of exactly 64000
// bytes, so that AddressSanitizer sees any access outside it.
#include <cstddef>
#include <cstdint>
#include <fstream>

#include "driver/program.h"
#include "hosts/headless/headless_host.h"
#include "support/test_level.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static testing_support::TempDir dir;
  {
    std::ofstream out(dir.path() / "EDITOR.DAT", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  hosts::HeadlessHost host;
  platform::Machine machine(host, {.currentDirectory = dir.path()});
  driver::Program program(machine);
  const int code = machine.runtime().run([&] {
    program.engineInit();
    program.loadLevel();
    program.level.fillCellOffsets();
    for (uint16_t row = 0; row < 220; row += 11)
      for (uint16_t col = 0; col < 260; col += 13)
        program.level.drawRoom(col, row, program.video.backgroundBuffer);
  });
  // A level of any bytes loads and paints; only a short one may fail, with the read error.
  if (code != 0 && code != 100) __builtin_trap();
  if (code == 100 && size >= 94576) __builtin_trap();
  return 0;
}
