// Sprite and text drawing beside the plain 64000-byte frame copy that every frame makes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/sprite_library.h"
#include "graphics/text.h"
#include "graphics/video.h"
#include "hosts/headless/headless_host.h"

namespace {

// A 16 x 16 figure as an actor sprite is drawn: rows of opaque pixels centred in the cell,
// one run per row, 204 pixels in all.
std::vector<uint8_t> typicalSpriteLibrary() {
  constexpr int widths[16] = {6, 10, 12, 14, 14, 16, 16, 16, 16, 16, 16, 14, 14, 12, 10, 6};
  std::vector<uint8_t> file = {0x02, 0x00};
  auto put16 = [&](int v) {
    file.push_back(static_cast<uint8_t>(v));
    file.push_back(static_cast<uint8_t>(v >> 8));
  };
  int lead = (16 - widths[0]) / 2;
  put16(lead);
  for (int r = 0; r < 16; ++r) {
    file.push_back(static_cast<uint8_t>(widths[r]));
    for (int k = 0; k < widths[r]; ++k) file.push_back(static_cast<uint8_t>(16 + (r + k) % 64));
    if (r == 15) {
      put16(0);
    } else {
      const int nextLead = (16 - widths[r + 1]) / 2;
      put16(320 - (lead + widths[r]) + nextLead);
      lead = nextLead;
    }
  }
  return file;
}

struct Engine {
  Engine()
      : dir(std::filesystem::temp_directory_path() /
            ("tarnbel-graphics-bench-" + std::to_string(std::random_device()()))) {
    std::filesystem::create_directories(dir);
    const std::vector<uint8_t> file = typicalSpriteLibrary();
    std::ofstream(dir / "SPRITELIB.DAT", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
    if (!sprites.loadSpriteLibrary("SPRITELIB.DAT"))
      throw std::runtime_error("cannot load the bench library");
    sprites.setSpriteOrigin(backBuffer.data(), graphics::roomViewOrigin);
    text.textSurface = backBuffer.data();
    text.textPaper = 255;
    text.textInk = 15;
  }
  ~Engine() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  std::filesystem::path dir;
  hosts::HeadlessHost host;
  platform::Machine machine{host, {.currentDirectory = dir}};
  graphics::SpriteLibrary sprites{machine};
  graphics::Text text{machine};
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
  const platform::ShortString label(std::string_view("I'm to old for this job !"));
  for (auto _ : state) {
    benchmark::DoNotOptimize(engine.text.drawText(40, 50, label));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(drawTextLongestLabel);

}  // namespace

BENCHMARK_MAIN();
