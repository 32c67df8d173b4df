// The whole game, headless, on the demo world: what a frame costs (the room unchanged, three
// actors with their labels, four timer ticks with the music's) beside two plain copies of a
// 64000-byte frame, the floor of the frame loop's fixed work, measured in one run; the same
// run as a session stepped frame by frame; the same on the Lanterns, and with a world file
// of the most actors a world may have, all in the start room.
#include <benchmark/benchmark.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "app/session.h"
#include "driver/program.h"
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

// The Lanterns as it starts: the lamplighter's first room, its labels and its song.
void lanternsRun(benchmark::State& state) {
  runFrames(state, TARNBEL_WORLDS_DIR "/lanterns");
}
BENCHMARK(lanternsRun)->Arg(1)->Arg(1001)->Unit(benchmark::kMicrosecond);

void crowdRun(benchmark::State& state) {
  runFrames(state, bench::crowdFolder(TARNBEL_DATA_DIR));
}
BENCHMARK(crowdRun)->Arg(1)->Arg(1001)->Unit(benchmark::kMicrosecond);

// The demo's world as a version 2 file with 64 flags, 64 counters and 100 events: a touch and
// a hit on each character, and 96 rectangles of cells, each behind a condition of three tests,
// their lines and counters running whenever the hero's walk sets them off. Beside gameRun,
// what a frame's events cost.
const std::string& eventsFolder() {
  static const std::string folder = [] {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / "tarnbel-bench-events";
    fs::create_directories(dir);
    for (const char* name : {driver::levelFileName, driver::spriteFileName})
      fs::copy_file(fs::path(TARNBEL_DATA_DIR) / name, dir / name,
                    fs::copy_options::overwrite_existing);
    driver::WorldFile w = driver::builtinWorld();
    w.version = driver::worldLogicVersion;
    for (int i = 0; i < 64; ++i) {
      w.logic.flags.push_back({"flag" + std::to_string(i), static_cast<uint8_t>(i % 2)});
      w.logic.counters.push_back({"counter" + std::to_string(i), 0});
    }
    using driver::ActionKind;
    using driver::ConditionOp;
    using driver::TriggerKind;
    const driver::Condition three = {
        {.op = ConditionOp::both},
        {.op = ConditionOp::negate},
        {.op = ConditionOp::equal, .variable = 2, .value = 1},
        {.op = ConditionOp::both},
        {.op = ConditionOp::less, .counter = true, .variable = 3, .value = 200},
        {.op = ConditionOp::atLeast, .counter = true, .variable = 4, .value = 0}};
    const std::vector<driver::Action> actions = {
        {.kind = ActionKind::addCounter, .variable = 3, .amount = 1},
        {.kind = ActionKind::setFlag, .variable = 5},
        {.kind = ActionKind::say, .actor = 1, .amount = 10, .lines = {"Here", "and on"}}};
    for (const uint8_t actor : {2, 3}) {
      w.logic.events.push_back(
          {.trigger = {.kind = TriggerKind::touch, .actor = actor}, .actions = actions});
      w.logic.events.push_back(
          {.trigger = {.kind = TriggerKind::hit, .actor = actor}, .actions = actions});
    }
    for (int16_t i = 0; i < 96; ++i) {
      const auto col = static_cast<int16_t>(13 + i % 12), row = static_cast<int16_t>(1 + i / 12);
      w.logic.events.push_back({.trigger = {.kind = TriggerKind::enterCells,
                                            .col0 = col,
                                            .row0 = row,
                                            .col1 = col,
                                            .row1 = row},
                                .condition = three,
                                .actions = actions});
    }
    const std::vector<uint8_t> bytes = driver::encodeWorldFile(w);
    std::ofstream(dir / driver::worldFileName, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return dir.string();
  }();
  return folder;
}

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
  walkIn(state, eventsFolder());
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
