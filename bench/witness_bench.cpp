// The finish check's witness of The Silent Bell: planned and played on the engine, beside a
// plain headless replay of the recording it writes (the same frames without the planning)
// and beside the search that found its steps.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "app/data_files.h"
#include "app/session.h"
#include "authoring/world_pack.h"
#include "hosts/common/input/recording.h"
#include "hosts/headless/headless_host.h"
#include "witness/witness.h"

namespace {

// What the witness and replay benchmarks share, prepared in one go: the packed world, the
// happenings that finish it and the recording of one proven play. A world that fails its check or
// its witness throws here, before there is anything to measure.
struct Quest {
  std::shared_ptr<const platform::MemoryFolder> files;
  authoring::FinishResult finish;
  std::string recording;

  Quest() {
    const std::filesystem::path map = TARNBEL_ASSETS_DIR "/worlds/quest/world.tmx";
    std::optional<authoring::FinishResult> found;
    // The order of the tests matters: found is looked into only once it is known to hold a result.
    if (!authoring::checkMapSources(map, authoring::readTmx(map), &found).ok() || !found ||
        !found->finishable)
      throw std::runtime_error("The Silent Bell does not pass its check");
    finish = *found;
    files = witness::dataFilesOf(authoring::packWorldSources(map));
    const witness::WitnessResult played = witness::playWitness(files, finish.happenings);
    if (!played.proven) throw std::runtime_error("The Silent Bell's witness: " + played.why);
    recording = played.recording;
  }
};

const Quest& quest() {
  // Made on the first call. The benchmarks call quest() ahead of their timed loops, so the
  // preparation is not counted.
  static const Quest q;
  return q;
}

void witnessQuest(benchmark::State& state) {
  const Quest& q = quest();
  uint32_t ticks = 0;
  for (auto _ : state) {
    const witness::WitnessResult r = witness::playWitness(q.files, q.finish.happenings);
    if (!r.proven) state.SkipWithError(r.why.c_str());
    ticks = r.ticks;
  }
  // The tick count of the last pass, not a sum over the passes.
  state.counters["ticks"] = ticks;
}
BENCHMARK(witnessQuest)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void replayQuest(benchmark::State& state) {
  const Quest& q = quest();
  for (auto _ : state) {
    // Parsing uses up the stream and the host takes the recording, so each pass makes both anew,
    // and their cost is part of the time.
    std::istringstream in(q.recording);
    hosts::HeadlessHost host(hosts::parseRecording(in, "witness"));
    app::SessionOptions options;
    options.data = app::memoryDataFolder("quest", q.files);
    std::ostringstream out, err;
    const app::SessionResult r = app::runSession(host, options, out, err);
    if (r.code != 0) state.SkipWithError("the replay did not end with exit 0");
  }
}
BENCHMARK(replayQuest)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void searchQuest(benchmark::State& state) {
  const std::filesystem::path map = TARNBEL_ASSETS_DIR "/worlds/quest/world.tmx";
  // Read once outside the loop, so the map's parsing is left out and only the check is timed.
  const authoring::TiledMap tmx = authoring::readTmx(map);
  for (auto _ : state) {
    std::optional<authoring::FinishResult> found;
    benchmark::DoNotOptimize(authoring::checkMapSources(map, tmx, &found));
  }
}
BENCHMARK(searchQuest)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
