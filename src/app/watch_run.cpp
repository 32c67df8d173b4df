// Reloading a world played from its sources on every save.
#include "app/watch_run.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>

#include "app/explained_run.h"
#include "app/source_watch.h"
#include "app/source_world.h"
#include "hosts/common/input/catch_up_host.h"
#include "hosts/common/input/recording.h"
#include "platform/host.h"

namespace app {
namespace {

// In front of the live host for the whole run: a session given up for a reload ends, but the
// window's sound must play on into the next one, so its end reaches the host only when asked.
class ReloadGate : public platform::Host {
 public:
  explicit ReloadGate(platform::Host& live) : live_(live) {}
  void waitForTick(const platform::Machine& machine, uint64_t dueClocks) override {
    live_.waitForTick(machine, dueClocks);
  }
  void collectInput(uint32_t tick, std::vector<platform::InputEvent>& events) override {
    live_.collectInput(tick, events);
  }
  bool joystickAttached() const override { return live_.joystickAttached(); }
  void oplWrite(const platform::OplWrite& write) override { live_.oplWrite(write); }
  void programEnded() override {
    if (!reloading) live_.programEnded();
  }
  bool reloading = false;

 private:
  platform::Host& live_;
};

// One session of the run, with the input it has let through so far and what it has said.
struct Played {
  std::unique_ptr<std::ostringstream> input = std::make_unique<std::ostringstream>();
  std::unique_ptr<std::ostringstream> said = std::make_unique<std::ostringstream>();
  std::unique_ptr<hosts::CatchUpHost> catchUp;
  std::unique_ptr<ExplainedRun> run;
};

}  // namespace

int playWatching(platform::Host& live, SessionOptions options, const ExitContext& context,
                 const std::filesystem::path& map, const std::vector<std::string>& sources,
                 std::ostream& out, std::ostream& err) {
  ReloadGate gate(live);
  const SayLine say = [&err](const std::string& line, bool) { err << line << "\n"; };
  // What a session says goes on to `err` after each frame; what one given up for a reload
  // says as it ends (its outputs left unfinished) is not the player's: the next session
  // writes them again.
  auto passOn = [&err](Played& p) {
    err << p.said->str();
    p.said->str("");
  };
  auto start = [&](Played& p, platform::Host& host) {
    options.recordTo = p.input.get();
    p.run = std::make_unique<ExplainedRun>(host, options, context, out, *p.said, say);
  };
  Played played;
  start(played, gate);
  SourceWatch watch(sources);
  while (played.run->stepFrame()) {
    passOn(played);
    if (!watch.changed()) continue;
    const auto began = std::chrono::steady_clock::now();
    int code = 0;
    std::optional<SourceWorld> world = packSourceWorld(map, err, code);
    if (!world) {
      err << "tarnbel: " << map.string()
          << " not reloaded: the game plays on in the last good world until a save mends it\n";
      continue;
    }
    watch.watch(world->sources);
    std::istringstream input(played.input->str());
    hosts::Recording before = hosts::parseRecording(input, "the session's input");
    // Live from the tick after the machine's last, and after every input it was given.
    uint32_t liveTick = played.run->session().ticks() + 1;
    if (!before.events.empty()) liveTick = std::max(liveTick, before.events.back().tick + 1);
    gate.reloading = true;
    played.run.reset();  // as a machine switched off
    gate.reloading = false;
    Played next;
    next.catchUp = std::make_unique<hosts::CatchUpHost>(gate, std::move(before), liveTick);
    options.data = dataFolderOf(*world);
    start(next, *next.catchUp);
    bool going = true;
    while (going && !next.catchUp->live()) going = next.run->stepFrame();
    played = std::move(next);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - began)
                        .count();
    err << "tarnbel: " << map.string() << " reloaded at tick " << liveTick - 1 << " in " << ms
        << " ms\n";
    if (!going) break;
  }
  passOn(played);
  return played.run->session().result().code;
}

}  // namespace app
