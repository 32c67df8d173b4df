// Digests of a long headless run: every frame's bytes and palette as it is presented and
// every OPL write, one line a frame. Run it before and after a change to the engine's hot
// paths and compare the outputs: any frame that differs, or any write, shows in its line.
//
//   tarnbel_frame_digest demo|lanterns|crowd FRAMES [SEED]
//
// The input is a walk drawn from SEED (support/walk.h).
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver/program.h"
#include "hosts/headless/headless_host.h"
#include "platform/machine.h"
#include "support/crowd_world.h"
#include "support/walk.h"

namespace {

// FNV-1a, 64 bits: enough to tell two runs' frames apart.
struct Digest {
  uint64_t h = 14695981039346656037ull;
  void add(const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  }
  void add(uint64_t v) {
    for (int i = 0; i < 8; ++i) add(reinterpret_cast<const uint8_t*>(&v) + i, 1);
  }
};

class DigestHost : public hosts::HeadlessHost {
 public:
  using HeadlessHost::HeadlessHost;
  void oplWrite(const platform::OplWrite& w) override {
    writes.add(w.clocks);
    const uint8_t bytes[2] = {w.reg, w.value};
    writes.add(bytes, 2);
    writes.add(w.tick);
    ++writeCount;
  }
  Digest writes;
  uint32_t writeCount = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s demo|lanterns|crowd FRAMES [SEED]\n", argv[0]);
    return 2;
  }
  const std::string world = argv[1];
  const std::string data = TARNBEL_DATA_DIR;
  std::string folder;
  if (world == "demo") {
    folder = data;
  } else if (world == "lanterns") {
    folder = TARNBEL_WORLDS_DIR "/lanterns";
  } else if (world == "crowd") {
    folder = bench::crowdFolder(data);
  } else {
    std::fprintf(stderr, "%s: no world %s\n", argv[0], argv[1]);
    return 2;
  }
  const auto frames = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10));
  const auto seed = static_cast<uint32_t>(argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 1);

  DigestHost host(bench::walk(frames * 4 + 8, seed));
  platform::Machine machine(host, {.currentDirectory = folder});
  uint32_t writesBefore = 0;
  driver::Program program(machine,
                          {.lastFrame = frames, .framePresented = [&](uint32_t frame) {
                             Digest d;
                             d.add(machine.vga().memory(), platform::Vga::frameBytes);
                             d.add(machine.vga().dac().data(), platform::Vga::dacBytes);
                             std::printf("%" PRIu32 " %016" PRIx64 " %" PRIu32 " %016" PRIx64 "\n",
                                         frame, d.h, host.writeCount - writesBefore, host.writes.h);
                             writesBefore = host.writeCount;
                           }});
  const int code = program.run();
  std::printf("exit %d writes %" PRIu32 " %016" PRIx64 "\n", code, host.writeCount, host.writes.h);
  return code;
}
