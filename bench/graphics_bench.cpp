// Sprite and text drawing beside the plain 64000-byte frame copy that every frame makes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/sprite_library.h"
#include "graphics/text.h"
#include "graphics/video.h"
#include "hosts/headless/headless_host.h"
#include "platform/machine.h"
#include "support/figure_library.h"

namespace {

// Times a plain frame copy against drawing one sprite and one long label. The sprite and text
// benchmarks each build an engine that loads a generated library and aims both drawers at an
// ordinary memory buffer of one frame. Passes draw over one another at the same place without
// clearing the buffer.
struct Engine {
  Engine() {
    if (!sprites.loadSpriteLibrary("SPRITELIB.DAT"))
      throw std::runtime_error("cannot load the bench library");
    sprites.setSpriteOrigin(backBuffer.data(), graphics::roomViewOrigin);
    text.textSurface = backBuffer.data();
    text.textPaper = 255;
    text.textInk = 15;
  }
  // Must stay ahead of the machine: its constructor writes the library and its path goes into the
  // machine's settings. Members are destroyed in reverse, so the directory also outlasts the
  // machine.
  bench::FigureDirectory dir{1};
  hosts::HeadlessHost host;
  platform::Machine machine{host, {.currentDirectory = dir.path()}};
  graphics::SpriteLibrary sprites{machine};
  graphics::Text text{machine.vga().memory()};
  // Initialised before the constructor body takes its address. textSurface keeps that raw pointer,
  // so the vector must not be resized.
  std::vector<uint8_t> backBuffer = std::vector<uint8_t>(graphics::frameBytes, 0);
};

void frameCopy(benchmark::State& state) {
  std::vector<uint8_t> from(graphics::frameBytes, 7), to(graphics::frameBytes, 0);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), graphics::frameBytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(frameCopy);

void drawSprite16x16(benchmark::State& state) {
  Engine engine;
  for (auto _ : state) {
    engine.sprites.drawSprite(0, 96, 80);
    benchmark::DoNotOptimize(engine.backBuffer.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(drawSprite16x16);

void drawTextLongestLabel(benchmark::State& state) {
  Engine engine;
  const core::ShortString label(std::string_view("I'm to old for this job !"));
  for (auto _ : state) {
    benchmark::DoNotOptimize(engine.text.drawText(40, 50, label));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(drawTextLongestLabel);

}  // namespace

BENCHMARK_MAIN();
