// The whole game, headless, on the demo world: what a frame costs (the room unchanged, three
// actors with their labels, four timer ticks with the music's) beside two plain copies of a
// 64000-byte frame, the floor of the frame loop's fixed work, measured in one run; the same
// run as a session stepped frame by frame; and the same with a world file of the most actors
// a world may have, all in the start room.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/session.h"
#include "driver/program.h"
#include "driver/world_file.h"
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

// The same run as a session a host steps frame by frame, beside gameRun's blocking loop: what
// the stepping and the session's fan-out (no outputs) cost.
void sessionRun(benchmark::State& state) {
  const auto frames = static_cast<uint32_t>(state.range(0));
  std::ostringstream out, err;
  for (auto _ : state) {
    hosts::HeadlessHost host;
    app::SessionOptions options;
    options.dataFolder = TARNBEL_DATA_DIR;
    options.lastFrame = frames;
    app::Session session(host, options, out, err);
    while (session.stepFrame()) {
    }
    if (session.result().code != 0) state.SkipWithError("the game did not end normally");
  }
  state.counters["frames"] = frames;
}
BENCHMARK(sessionRun)->Arg(1)->Arg(1001)->Unit(benchmark::kMicrosecond);

// The demo's map and sprites with 64 actors in the hero's room: 62 copies of the scripted
// character and the wall follower, a third of them wandering, each with its label.
const std::string& crowdFolder() {
  static const std::string folder = [] {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / "tarnbel-bench-crowd";
    fs::create_directories(dir);
    for (const char* name : {driver::levelFileName, driver::spriteFileName})
      fs::copy_file(fs::path(TARNBEL_DATA_DIR) / name, dir / name,
                    fs::copy_options::overwrite_existing);
    driver::WorldFile w = driver::builtinWorld();
    const driver::WorldActor boomerang = w.actors.back();
    w.actors.pop_back();
    for (int i = 0; w.actors.size() + 1 < driver::maxWorldActors; ++i) {
      driver::WorldActor a = w.actors[1 + i % 2];
      a.roomCol = 13;
      a.roomRow = 0;
      a.x = static_cast<int16_t>(16 + (i % 11) * 16);
      a.y = static_cast<int16_t>(16 + (i / 11) * 24);
      a.speech = "Actor " + std::to_string(i);
      if (i % 3 == 2) a.script.clear();
      w.actors.push_back(a);
    }
    w.actors.push_back(boomerang);
    const std::vector<uint8_t> bytes = driver::encodeWorldFile(w);
    std::ofstream(dir / driver::worldFileName, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return dir.string();
  }();
  return folder;
}

void crowdRun(benchmark::State& state) {
  const auto frames = static_cast<uint32_t>(state.range(0));
  for (auto _ : state) {
    hosts::HeadlessHost host;
    platform::Machine machine(host, {.currentDirectory = crowdFolder()});
    driver::Program program(machine, {.lastFrame = frames});
    if (program.run() != 0) state.SkipWithError("the game did not end normally");
  }
  state.counters["frames"] = frames;
}
BENCHMARK(crowdRun)->Arg(1)->Arg(1001)->Unit(benchmark::kMicrosecond);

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
