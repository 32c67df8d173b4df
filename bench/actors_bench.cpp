// Actor drawing (one label, and the whole start room) and the script interpreter, beside the
// frame copies every frame makes.
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "actors/actor_table.h"
#include "actors/drawing.h"
#include "actors/start_table.h"
#include "actors/world.h"
#include "graphics/level.h"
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
    actors::createStartActors(table);
    world.boomerang = &table[4];
    world.frame.currentRoomCol = 13;  // the start room on screen
    world.sprites = &sprites;
    world.text = &text;
  }
  bench::FigureDirectory dir{28};
  hosts::HeadlessHost host;
  platform::Machine machine{host, {.currentDirectory = dir.path()}};
  graphics::Video video{machine};
  graphics::SpriteLibrary sprites{machine};
  graphics::Text text{machine.vga().memory()};
  actors::ActorTable table;
  actors::World world;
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
    actors::drawLabel(engine.text, 80, 32, 9, label.view());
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

// The scripted character's script played for 1000 frames on a map without walls: the script
// interpreter and the moves, beside the frame copies above.
void scriptedThinks(benchmark::State& state) {
  static const std::vector<uint8_t> open(graphics::mapBytes, 1);
  actors::World world;
  world.levelMap = open.data();
  const actors::ActorStart& start = actors::actorStarts[1];
  for (auto _ : state) {
    actors::Actor a(start.spriteBase, start.roomCol, start.roomRow, start.x, start.y);
    a.script.assign(start.script);
    for (int frame = 0; frame < 1000; ++frame) a.think(world);
    benchmark::DoNotOptimize(a.x);
  }
}
BENCHMARK(scriptedThinks);

}  // namespace

BENCHMARK_MAIN();
