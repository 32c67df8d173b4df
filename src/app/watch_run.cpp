// Starting a session again on its own input: a step back, or a reload of the world's sources.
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
#include "hosts/common/input/live_controls.h"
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
    if (!handedOver) {
      handedOver = true;
      handedOverAt = std::chrono::steady_clock::now();
    }
    live_.waitForTick(machine, dueClocks);
  }
  void collectInput(uint32_t tick, std::vector<platform::InputEvent>& events) override {
    live_.collectInput(tick, events);
  }
  bool joystickAttached() const override { return live_.joystickAttached(); }
  void oplWrite(const platform::OplWrite& write) override { live_.oplWrite(write); }
  void oplTakeUp(const platform::OplRegisters& registers, uint64_t clocks, uint32_t tick) override {
    live_.oplTakeUp(registers, clocks, tick);
  }
  void programEnded() override {
    if (!reloading) live_.programEnded();
  }
  bool reloading = false;
  // When the live host was first waited on since handedOver was cleared: the machine had
  // reached the live tick, and the host shows its frame as that wait begins (it then sleeps
  // until the tick is due, which is no part of the reload's work).
  bool handedOver = true;
  std::chrono::steady_clock::time_point handedOverAt;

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

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

LivePlay playLive(platform::Host& live, hosts::LiveControls* controls, SessionOptions options,
                  const ExitContext& context, const WatchedWorld* watched,
                  const hosts::Recording* resume, uint32_t resumeTick, std::ostream& out,
                  std::ostream& err, const PeriodicSave* periodic) {
  ReloadGate gate(live);
  // The warnings about the data files are said once, before the first session; a session
  // started again says only what its end means.
  bool again = false;
  const SayLine say = [&err, &again](const std::string& line, bool ending) {
    if (ending || !again) err << line << "\n";
  };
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
  if (resume) {
    played.catchUp = std::make_unique<hosts::CatchUpHost>(gate, *resume, resumeTick);
    options.unseenBefore = resumeTick;
    start(played, *played.catchUp);
  } else {
    start(played, gate);
  }
  again = true;
  // Starts the machine again on `options`, replays the session's input before `liveTick` at
  // full speed and hands over to the live host there; false when the run ended on the way.
  auto replayTo = [&](uint32_t liveTick, bool steppingBack) {
    std::istringstream input(played.input->str());
    hosts::Recording before = hosts::parseRecording(input, "the session's input");
    gate.reloading = true;
    played.run.reset();  // as a machine switched off
    gate.reloading = false;
    gate.handedOver = false;
    Played next;
    next.catchUp =
        std::make_unique<hosts::CatchUpHost>(gate, std::move(before), liveTick, steppingBack);
    // The live host looks at nothing before the live tick.
    options.unseenBefore = liveTick;
    start(next, *next.catchUp);
    bool going = true;
    while (going && !next.catchUp->live()) going = next.run->stepFrame();
    played = std::move(next);
    return going;
  };
  // From `began` to the new picture: the hand-over to the live host, or now when the run
  // ended on the way.
  const auto msSince = [&gate](std::chrono::steady_clock::time_point began) {
    const auto end = gate.handedOver ? gate.handedOverAt : std::chrono::steady_clock::now();
    return std::chrono::duration_cast<std::chrono::milliseconds>(end - began).count();
  };
  std::optional<SourceWatch> watch;
  if (watched) watch.emplace(watched->sources);
  // The machine time of the last periodic save; a session started again earlier saves anew
  // from where it plays on.
  uint32_t savedAt = played.run->session().ticks();
  bool forgotten = false;  // the save removed, the session having reached the world's ending
  const auto keepPeriodically = [&] {
    const uint32_t now = played.run->session().ticks();
    if (!periodic || periodic->everyTicks == 0) return;
    // A game that has reached its ending keeps no save: it would replay straight to the end.
    if (played.run->session().result().worldEnded) {
      if (!forgotten && periodic->forget) periodic->forget();
      forgotten = true;
      return;
    }
    forgotten = false;
    // Nothing is saved while a save or the input so far replays: it holds no new input.
    if (now < savedAt || (played.catchUp && !played.catchUp->live())) savedAt = now;
    if (now - savedAt < periodic->everyTicks) return;
    savedAt = now;
    periodic->keep(played.input->str(), now);
  };
  while (played.run->stepFrame()) {
    passOn(played);
    keepPeriodically();
    if (controls && controls->takeStepBack()) {
      const auto began = std::chrono::steady_clock::now();
      // Live from the tick after the one stepped back to; from power-on when the run is not
      // that old yet.
      const uint32_t now = played.run->session().ticks();
      const uint32_t liveTick = now >= stepBackTicks ? now - stepBackTicks + 1 : 0;
      const bool going = replayTo(liveTick, true);
      err << "tarnbel: stepped back to tick " << (liveTick > 0 ? liveTick - 1 : 0) << " in "
          << msSince(began) << " ms\n";
      if (!going) break;
      continue;
    }
    if (!watch || !watch->changed()) continue;
    const auto began = std::chrono::steady_clock::now();
    int code = 0;
    std::ostringstream told;
    std::optional<SourceWorld> world = packSourceWorld(watched->map, told, code);
    err << told.str();
    if (!world) {
      const std::string line = "tarnbel: " + watched->map.string() +
                               " not reloaded: the game plays on in the last good world until a "
                               "save mends it";
      err << line << "\n";
      if (controls) {
        std::vector<std::string> lines = linesOf(told.str());
        lines.push_back(line);
        controls->showFaults(lines);
      }
      continue;
    }
    if (controls) controls->showFaults({});
    watch->watch(world->sources);
    std::istringstream input(played.input->str());
    const hosts::Recording before = hosts::parseRecording(input, "the session's input");
    // Live from the tick after the machine's last, and after every input it was given.
    uint32_t liveTick = played.run->session().ticks() + 1;
    if (!before.events.empty()) liveTick = std::max(liveTick, before.events.back().tick + 1);
    options.data = dataFolderOf(*world);
    const bool going = replayTo(liveTick, false);
    err << "tarnbel: " << watched->map.string() << " reloaded at tick " << liveTick - 1 << " in "
        << msSince(began) << " ms\n";
    if (!going) break;
  }
  passOn(played);
  return {.result = played.run->session().result(),
          .input = played.input->str(),
          .ticks = played.run->session().ticks()};
}

}  // namespace app
