// What a reload of a world's sources costs before the new picture, for sessions of 1, 10 and
// 60 minutes of play: the sources checked and packed, the session's input read back, and the
// machine started again and taken at full speed through that input to the tick it was at,
// as the window does it (app/watch_run). Each length is measured with the picture drawn whole
// for every frame (as before the live host's unseen frames were left undrawn) and as a reload
// does it now, in the same run.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "app/session.h"
#include "app/source_world.h"
#include "hosts/common/input/catch_up_host.h"
#include "hosts/common/input/recording.h"
#include "platform/host.h"
#include "support/walk.h"

namespace {

// A live host that is never reached: the catch-up stops at the live tick.
class NoHost : public platform::Host {
 public:
  void waitForTick(const platform::Machine& /*machine*/, uint64_t /*dueClocks*/) override {}
  void collectInput(uint32_t /*tick*/, std::vector<platform::InputEvent>& /*events*/) override {}
  bool joystickAttached() const override { return false; }
  void oplWrite(const platform::OplWrite& /*write*/) override {}
};

std::string recordingText(uint32_t ticks) {
  std::ostringstream text;
  text << hosts::recordingHeader << "\n";
  for (const platform::InputEvent& e : bench::walk(ticks, 5).events)
    text << hosts::formatEvent(e) << "\n";
  return text.str();
}

// range(0): minutes of play (100 ticks a second); range(1): 1 when the frames before the live
// tick are left undrawn, 0 when every frame is drawn whole.
void reload(benchmark::State& state, const char* map) {
  const auto liveTick = static_cast<uint32_t>(state.range(0) * 60 * 100);
  const bool unseen = state.range(1) != 0;
  const std::string text = recordingText(liveTick);
  for (auto _ : state) {
    std::ostringstream told;
    int code = 0;
    const std::optional<app::SourceWorld> world = app::packSourceWorld(map, told, code);
    if (!world) {
      state.SkipWithError("the world did not pack");
      break;
    }
    std::istringstream input(text);
    hosts::Recording before = hosts::parseRecording(input, "the session's input");
    NoHost live;
    hosts::CatchUpHost catchUp(live, std::move(before), liveTick);
    app::SessionOptions options;
    options.data = app::dataFolderOf(*world);
    options.unseenBefore = unseen ? liveTick : 0;
    std::ostringstream recorded, out, err;
    options.recordTo = &recorded;  // the session's input, as the window keeps it
    app::Session session(catchUp, options, out, err);
    bool going = true;
    while (going && !catchUp.live()) going = session.stepFrame();
    if (!going) state.SkipWithError("the run ended before the live tick");
    benchmark::DoNotOptimize(session.ticks());
  }
  state.counters["ticks"] = liveTick;
}

void reloadDemo(benchmark::State& state) {
  reload(state, TARNBEL_ASSETS_DIR "/world.tmx");
}
void reloadLanterns(benchmark::State& state) {
  reload(state, TARNBEL_ASSETS_DIR "/worlds/lanterns/world.tmx");
}
// Minutes 0: the packing and the start-up alone.
BENCHMARK(reloadDemo)
    ->ArgsProduct({{0, 1, 10, 60}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(reloadLanterns)
    ->ArgsProduct({{0, 1, 10, 60}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
