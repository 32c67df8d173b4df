// The fixed work of a frame (restoreBackground and presentFrame) beside a plain copy of the
// same 128000 bytes, and drawRoom.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "graphics/level.h"
#include "graphics/video.h"
#include "hosts/headless/headless_host.h"
#include "platform/machine.h"

namespace {

// Times the two frame copies, the same volume of plain memcpy, and room drawing as three separate
// benchmarks. Those that need the engine build their own, so no buffers pass from one to another.
// The constructor allocates both frame buffers, the map and the tile block, then fills the map and
// tiles with generated patterns.
struct Engine {
  hosts::HeadlessHost host;
  platform::Machine machine{host};
  graphics::Video video{machine};
  graphics::Level level{machine};

  Engine() {
    video.backgroundBuffer = machine.runtime().allocate(graphics::frameBytes, {});
    video.backBuffer = machine.runtime().allocate(graphics::frameBytes, {});
    level.levelMap = machine.runtime().allocate(graphics::mapBytes, {});
    level.tileBlock = machine.runtime().allocate(graphics::tileBlockBytes, {});
    level.fillCellOffsets();
    // Cell values run from 1 to 143 and repeat, never 0: cell 142 holds 143 and cell 143 holds 1
    // again.
    for (int i = 0; i < graphics::mapBytes; ++i)
      level.levelMap[i] = static_cast<uint8_t>(1 + i % 143);
    for (int i = 0; i < graphics::tileSetBytes; ++i) level.tileSet()[i] = static_cast<uint8_t>(i);
  }
};

void frameCopies(benchmark::State& state) {
  Engine e;
  for (auto _ : state) {
    e.video.restoreBackground();
    e.video.presentFrame();
    benchmark::DoNotOptimize(e.machine.vga().memory()[100]);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2 * graphics::frameBytes);
}
BENCHMARK(frameCopies);

void plainCopy128000(benchmark::State& state) {
  std::vector<uint8_t> a(graphics::frameBytes, 1), b(graphics::frameBytes), c(graphics::frameBytes);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), graphics::frameBytes);
    // Reads what the first copy has just written, so the two form a chain.
    std::memcpy(c.data(), b.data(), graphics::frameBytes);
    benchmark::DoNotOptimize(c[100]);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2 * graphics::frameBytes);
}
BENCHMARK(plainCopy128000);

void drawRoom(benchmark::State& state) {
  Engine e;
  uint16_t col = 0;
  for (auto _ : state) {
    e.level.drawRoom(col, 11, e.video.backgroundBuffer);
    // Steps 13 columns at a time through 0, 13 and on to 247, then back to 0, so twenty column
    // positions are drawn in turn.
    col = static_cast<uint16_t>(col == 247 ? 0 : col + 13);
    benchmark::DoNotOptimize(e.video.backgroundBuffer[2565]);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(drawRoom);

}  // namespace

BENCHMARK_MAIN();
