// The whole game, headless, on the demo world: what a frame costs (the room unchanged, three
// actors with their labels, four timer ticks with the music's) beside two plain copies of a
// 64000-byte frame, the floor of the frame loop's fixed work, measured in one run; the same
// run as a session stepped frame by frame; the same on the Lanterns, and with a world file
// of the most actors a world may have, all in the start room; a walk in the demo's world
// beside the same walk with a hundred events; and The Silent Bell played along its golden
// walk, its events firing, beside the Lanterns.
#include <benchmark/benchmark.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "app/session.h"
#include "driver/program.h"
#include "hosts/common/input/recording.h"
#include "hosts/headless/headless_host.h"
#include "platform/machine.h"
#include "support/crowd_world.h"

namespace {

// Runs of `frames` frames from power-on in the data folder `folder`; a run of one frame is
// the start-up and exit alone.
void runFrames(benchmark::State& state, const std::string& folder) {
  const auto frames = static_cast<uint32_t>(state.range(0));
  for (auto _ : state) {
    hosts::HeadlessHost host;
    platform::Machine machine(host, {.currentDirectory = folder});
    driver::Program program(machine, {.lastFrame = frames});
    if (program.run() != 0) state.SkipWithError("the game did not end normally");
  }
  state.counters["frames"] = frames;
}

void gameRun(benchmark::State& state) {
  runFrames(state, TARNBEL_DATA_DIR);
}
BENCHMARK(gameRun)->Arg(1)->Arg(1001)->Unit(benchmark::kMicrosecond);

// The same run as a session a host steps frame by frame, beside gameRun's blocking loop: what
// the stepping and the session's fan-out (no outputs) cost.
void sessionRun(benchmark::State& state) {
  const auto frames = static_cast<uint32_t>(state.range(0));
  std::ostringstream out, err;
  const app::DataFolder data = app::findDataFiles(TARNBEL_DATA_DIR);
  for (auto _ : state) {
    hosts::HeadlessHost host;
    app::SessionOptions options;
    options.data = data;
    options.lastFrame = frames;
    app::Session session(host, options, out, err);
    while (session.stepFrame()) {
    }
    if (session.result().code != 0) state.SkipWithError("the game did not end normally");
  }
  state.counters["frames"] = frames;
}
BENCHMARK(sessionRun)->Arg(1)->Arg(1001)->Unit(benchmark::kMicrosecond);

// The Lanterns as it starts: the lamplighter's first room, its labels and its song.
void lanternsRun(benchmark::State& state) {
  runFrames(state, TARNBEL_WORLDS_DIR "/lanterns");
}
BENCHMARK(lanternsRun)->Arg(1)->Arg(1001)->Unit(benchmark::kMicrosecond);

// The Silent Bell along its golden walk: the sexton's conversation, the key and the clapper
// taken and hidden, the gate and the door opened, three songs in turn; 801 frames end before
// the ending does, so every frame counted is one of play.
void questRun(benchmark::State& state) {
  const auto frames = static_cast<uint32_t>(state.range(0));
  const hosts::Recording walk = hosts::loadRecording(TARNBEL_GOLDEN_DIR "/quest-walk.txt");
  for (auto _ : state) {
    hosts::HeadlessHost host(walk);
    platform::Machine machine(host, {.currentDirectory = TARNBEL_WORLDS_DIR "/quest"});
    driver::Program program(machine, {.lastFrame = frames});
    if (program.run() != 0) state.SkipWithError("the game did not end normally");
  }
  state.counters["frames"] = frames;
}
BENCHMARK(questRun)->Arg(1)->Arg(801)->Unit(benchmark::kMicrosecond);

void crowdRun(benchmark::State& state) {
  runFrames(state, bench::crowdFolder(TARNBEL_DATA_DIR));
}
BENCHMARK(crowdRun)->Arg(1)->Arg(1001)->Unit(benchmark::kMicrosecond);

// `frames` frames of a walk right and down through the room, throwing now and then.
void walkIn(benchmark::State& state, const std::string& folder) {
  const auto frames = static_cast<uint32_t>(state.range(0));
  hosts::Recording walk;
  using platform::InputEvent;
  walk.events = {{0, InputEvent::Kind::key, 0x4D},
                 {400, InputEvent::Kind::key, 0x50},
                 {500, InputEvent::Kind::key, 0x1D},
                 {520, InputEvent::Kind::key, 0x9D}};
  for (auto _ : state) {
    hosts::HeadlessHost host(walk);
    platform::Machine machine(host, {.currentDirectory = folder});
    driver::Program program(machine, {.lastFrame = frames});
    if (program.run() != 0) state.SkipWithError("the game did not end normally");
  }
  state.counters["frames"] = frames;
}

void eventsRun(benchmark::State& state) {
  walkIn(state, bench::eventsFolder(TARNBEL_DATA_DIR));
}
BENCHMARK(eventsRun)->Arg(1)->Arg(1001)->Unit(benchmark::kMicrosecond);

// The same walk in the demo's world without a file, the base of eventsRun.
void walkRun(benchmark::State& state) {
  walkIn(state, TARNBEL_DATA_DIR);
}
BENCHMARK(walkRun)->Arg(1)->Arg(1001)->Unit(benchmark::kMicrosecond);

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
