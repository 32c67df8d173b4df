// Renders stamped synthesiser writes into a WAV file as every host's sound files do, for
// comparing another build of the renderer (the page's worklet) with this one.
//   tarnbel-test-opl-render EMULATOR END_CLOCKS OUT.wav < writes
// Each input line is "CLOCKS REG VALUE" (decimal), in stamp order.
#include <iostream>
#include <string>

#include "hosts/common/sound/opl_renderer.h"
#include "hosts/common/sound/sound_files.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: tarnbel-test-opl-render EMULATOR END_CLOCKS OUT.wav < writes\n";
    return 2;
  }
  try {
    hosts::WavWriter wav(argv[3], hosts::makeOplRenderer(argv[1]));
    uint64_t clocks = 0;
    unsigned reg = 0, value = 0;
    while (std::cin >> clocks >> reg >> value) {
      wav.write({.clocks = clocks,
                 .reg = static_cast<uint8_t>(reg),
                 .value = static_cast<uint8_t>(value)});
    }
    wav.finish(std::stoull(argv[2]));
  } catch (const std::exception& e) {
    std::cerr << "tarnbel-test-opl-render: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
