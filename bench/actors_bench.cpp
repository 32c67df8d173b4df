// Actor drawing (one label, and the whole start room) beside the frame copies every frame makes.
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "actors/actor_table.h"
#include "actors/drawing.h"
#include "actors/world.h"
#include "graphics/sprite_library.h"
#include "graphics/text.h"
#include "graphics/video.h"
#include "hosts/headless/headless_host.h"
#include "platform/machine.h"
#include "support/figure_library.h"

namespace {

// The engine's drawing side as the driver sets it up, with the start-up actors.
struct Engine {
  Engine() {
    video.backgroundBuffer = machine.runtime().allocate(graphics::frameBytes, {});
    video.backBuffer = machine.runtime().allocate(graphics::frameBytes, {});
    if (!sprites.loadSpriteLibrary("SPRITELIB.DAT"))
      throw std::runtime_error("cannot load the bench library");
    sprites.setSpriteOrigin(video.backBuffer, graphics::roomViewOrigin);
    text.textPaper = 255;
    text.textSurface = video.backBuffer;
    actors::Actor& hero = table.construct<actors::PlayerActor>(1, 1, 13, 0, 32, 16);
    hero.speech.assign("The Hero");
    hero.speechColor = 2;
    actors::Actor& scripted = table.construct<actors::Actor>(2, 13, 13, 0, 80, 32);
    scripted.speech.assign("Gandalf");
    scripted.speechColor = 9;
    actors::Actor& twin = table.construct<actors::WallFollowerActor>(3, 1, 0, 0, 16, 16);
    twin.speech.assign("Twin");
    twin.speechColor = 5;
    table.construct<actors::Actor>(4, 25, 0, 0, 0, 0);
    world.boomerang = &table[4];
    world.drawCount = &drawCount;
    world.currentRoomCol = &currentRoomCol;
    world.currentRoomRow = &currentRoomRow;
    world.sprites = &sprites;
    world.text = &text;
    world.drawOrder = &drawOrder;
  }
  bench::FigureDirectory dir{28};
  hosts::HeadlessHost host;
  platform::Machine machine{host, {.currentDirectory = dir.path()}};
  graphics::Video video{machine};
  graphics::SpriteLibrary sprites{machine};
  graphics::Text text{machine.vga().memory()};
  actors::ActorTable table;
  actors::World world;
  actors::DrawOrder drawOrder;
  uint8_t drawCount = 3;
  int16_t currentRoomCol = 13;
  int16_t currentRoomRow = 0;
};

// restoreBackground and presentFrame: the two 64000-byte copies of every frame.
void frameCopies(benchmark::State& state) {
  Engine engine;
  for (auto _ : state) {
    engine.video.restoreBackground();
    engine.video.presentFrame();
    benchmark::DoNotOptimize(engine.machine.vga().memory()[100]);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(frameCopies);

// Nine passes of the longest label the game draws, 135 pixels wide.
void drawLabelLongest(benchmark::State& state) {
  Engine engine;
  const core::ShortString label(std::string_view("I'm to old for this job !"));
  for (auto _ : state) {
    actors::drawLabel(engine.text, 80, 32, 9, label);
    benchmark::DoNotOptimize(engine.video.backBuffer[27 * 320 + 60]);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(drawLabelLongest);

// The start room as the first frames show it: the sort of three actors, two sprites and two
// labels, "The Hero" and "Gandalf", fully revealed after the first eight calls.
void drawActorsStartRoom(benchmark::State& state) {
  Engine engine;
  for (auto _ : state) {
    actors::drawActors(engine.table, engine.world);
    benchmark::DoNotOptimize(engine.video.backBuffer[27 * 320 + 60]);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(drawActorsStartRoom);

}  // namespace

BENCHMARK_MAIN();
