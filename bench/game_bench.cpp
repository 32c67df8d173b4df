// The whole game, headless, on the demo world: what a frame costs (the room unchanged, three
// actors with their labels, four timer ticks with the music's) beside two plain copies of a
// 64000-byte frame, the floor of the frame loop's fixed work, measured in one run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "driver/program.h"
#include "hosts/headless/headless_host.h"
#include "platform/machine.h"

namespace {

// A run of `frames` frames from power-on; a run of one frame is the start-up and exit alone.
void gameRun(benchmark::State& state) {
  const auto frames = static_cast<uint32_t>(state.range(0));
  for (auto _ : state) {
    hosts::HeadlessHost host;
    platform::Machine machine(host, {.currentDirectory = TARNBEL_DATA_DIR});
    driver::Program program(machine, {.lastFrame = frames});
    if (program.run() != 0) state.SkipWithError("the game did not end normally");
  }
  state.counters["frames"] = frames;
}
BENCHMARK(gameRun)->Arg(1)->Arg(1001)->Unit(benchmark::kMicrosecond);

void twoFrameCopies(benchmark::State& state) {
  std::vector<uint8_t> a(64000, 1), b(64000), c(64000);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), 64000);
    std::memcpy(c.data(), b.data(), 64000);
    benchmark::DoNotOptimize(c[100]);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(twoFrameCopies)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
