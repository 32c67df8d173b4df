// Stepping back: the player's Backspace starts the machine again on the session's input up to
// five seconds before, and play goes on live from there. What the window then shows must be
// what a headless replay of the session's recording shows, tick for tick.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/data_files.h"
#include "app/explain.h"
#include "app/output_table.h"
#include "app/saves.h"
#include "app/session.h"
#include "app/watch_run.h"
#include "driver/world_file.h"
#include "hosts/common/input/live_controls.h"
#include "hosts/common/input/recording.h"
#include "hosts/headless/headless_host.h"
#include "platform/machine.h"
#include "support/frame_hash.h"
#include "support/test_level.h"
#include "support/tick_watching_host.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using platform::InputEvent;
using testing_support::frameHash;
using testing_support::TickWatchingHost;

InputEvent key(uint32_t tick, uint8_t byte) {
  return {.tick = tick, .kind = InputEvent::Kind::key, .byte = byte};
}

// A window without a window: the player's keys are a list by tick, Backspace is asked for once
// the machine has reached `stepBackAt`, and every tick it waits for after that is looked at.
class PlayerHost : public platform::Host, public hosts::LiveControls {
 public:
  PlayerHost(std::vector<InputEvent> keys, uint32_t stepBackAt)
      : keys_(std::move(keys)), stepBackAt_(stepBackAt) {}

  void waitForTick(const platform::Machine& machine, uint64_t /*dueClocks*/) override {
    lastTick_ = machine.ticks();
    if (!steppedBack) return;
    if (firstTickAfter == 0) firstTickAfter = machine.ticks() + 1;
    shown[machine.ticks()] = frameHash(machine.vga());
  }
  void collectInput(uint32_t tick, std::vector<InputEvent>& events) override {
    while (taken_ < keys_.size() && keys_[taken_].tick <= tick) events.push_back(keys_[taken_++]);
  }
  bool joystickAttached() const override { return false; }
  void oplWrite(const platform::OplWrite& /*write*/) override {}

  bool takeStepBack() override {
    if (steppedBack || lastTick_ < stepBackAt_) return false;
    steppedBack = true;
    keysTakenBefore = taken_;
    return true;
  }
  void showFaults(const std::vector<std::string>& lines) override { faultsShown += lines.size(); }
  hosts::StartChoice askAtStart(const std::vector<std::string>& /*lines*/) override {
    return hosts::StartChoice::newGame;
  }

  bool steppedBack = false;
  std::size_t keysTakenBefore = 0;  // of the list, when Backspace was taken
  uint32_t firstTickAfter = 0;      // the first tick played live after it
  std::map<uint32_t, uint64_t> shown;
  std::size_t faultsShown = 0;

 private:
  std::vector<InputEvent> keys_;
  uint32_t stepBackAt_;
  uint32_t lastTick_ = 0;
  std::size_t taken_ = 0;
};

TEST(StepBack, PlaysOnFromFiveSecondsBeforeAsAReplayOfTheShortenedInputDoes) {
  testing_support::TempDir dir;
  for (const char* file : {"EDITOR.DAT", "SPRITELIB.DAT"})
    fs::copy_file(fs::path(TARNBEL_DATA_DIR) / file, dir.path() / file);

  // South, then east; Ctrl (the boomerang) pressed at 400 and let go at 420; later north and
  // Escape. Backspace at tick 900 goes back to about tick 401: south let go, east and Ctrl
  // held, which the player no longer holds.
  const std::vector<InputEvent> keys{key(0, 0x50),    key(320, 0xD0),  key(320, 0x4D),
                                     key(400, 0x1D),  key(420, 0x9D),  key(800, 0xCD),
                                     key(1000, 0x48), key(1600, 0xC8), key(2000, 0x01)};
  PlayerHost player(keys, 900);
  SessionOptions options;
  options.data = findDataFiles(dir.path().string());
  options.lastFrame = 2000;  // a bound: Escape ends the run long before
  const fs::path recordPath = dir.path() / "input.txt";
  options.outputs.requests.push_back(
      {.row = findOutput("--record"), .path = recordPath.string(), .frame = 0});
  std::ostringstream out, err;
  const LivePlay played =
      playLive(player, &player, options, ExitContext{}, nullptr, nullptr, 0, out, err);
  ASSERT_EQ(played.result.code, 0) << err.str();
  ASSERT_TRUE(player.steppedBack);

  // Back by the five seconds, from the tick after a frame at or after 900.
  const uint32_t liveTick = player.firstTickAfter;
  ASSERT_GE(liveTick, 900u - stepBackTicks + 1);
  ASSERT_LE(liveTick, 900u - stepBackTicks + 1 + 4);
  EXPECT_NE(err.str().find("tarnbel: stepped back to tick " + std::to_string(liveTick - 1)),
            std::string::npos)
      << err.str();

  // The recording: the input up to that tick, east and Ctrl let go there, then what the
  // player gave after the Backspace. Down (taken before it) is gone with the time it was in.
  const hosts::Recording recorded = hosts::loadRecording(recordPath.string());
  std::istringstream kept(played.input);
  EXPECT_EQ(hosts::parseRecording(kept, "the session's input").events, recorded.events);
  std::vector<InputEvent> expected;
  for (const InputEvent& e : keys)
    if (e.tick < liveTick) expected.push_back(e);
  expected.push_back(key(liveTick, 0x9D));
  expected.push_back(key(liveTick, 0xCD));
  for (std::size_t i = player.keysTakenBefore; i < keys.size(); ++i) expected.push_back(keys[i]);
  EXPECT_EQ(recorded.events, expected);

  // Every tick shown after the step back is the headless replay's of that recording.
  TickWatchingHost headless(recorded);
  SessionOptions replayOptions;
  replayOptions.data = findDataFiles(dir.path().string());
  replayOptions.lastFrame = 2000;
  std::ostringstream replayOut, replayErr;
  ASSERT_EQ(runSession(headless, replayOptions, replayOut, replayErr).code, 0) << replayErr.str();
  ASSERT_GT(player.shown.size(), 1000u);  // from about tick 401 to the Escape at 2000
  for (const auto& [tick, hash] : player.shown) {
    const auto it = headless.shown.find(tick);
    ASSERT_NE(it, headless.shown.end()) << "tick " << tick;
    ASSERT_EQ(hash, it->second) << "tick " << tick;
  }
  EXPECT_EQ(player.faultsShown, 0u);
}

// The window's saves as it plays: every periodicSaveTicks from where the session plays on live,
// none while a save replays, each the input so far, which is what the last recording holds
// before that tick, whatever a step back dropped since.
TEST(StepBack, SavesAsItPlaysEveryFewSecondsFromWhereItPlaysOnLive) {
  testing_support::TempDir dir;
  for (const char* file : {"EDITOR.DAT", "SPRITELIB.DAT"})
    fs::copy_file(fs::path(TARNBEL_DATA_DIR) / file, dir.path() / file);
  const std::vector<InputEvent> keys{key(0, 0x50), key(320, 0xD0), key(1000, 0x48), key(1600, 0xC8),
                                     key(2300, 0x01)};
  struct Kept {
    hosts::Recording input;
    uint32_t ticks = 0;
  };
  const auto play = [&](const hosts::Recording* resume, uint32_t resumeTick, uint32_t stepBackAt,
                        std::vector<Kept>& kept) {
    PlayerHost player(keys, stepBackAt);
    SessionOptions options;
    options.data = findDataFiles(dir.path().string());
    options.lastFrame = 2000;
    const PeriodicSave periodic{.everyTicks = periodicSaveTicks,
                                .keep = [&kept](const std::string& input, uint32_t ticks) {
                                  std::istringstream in(input);
                                  kept.push_back({hosts::parseRecording(in, "kept"), ticks});
                                }};
    std::ostringstream out, err;
    const LivePlay played = playLive(player, &player, options, ExitContext{}, nullptr, resume,
                                     resumeTick, out, err, &periodic);
    EXPECT_EQ(played.result.code, 0) << err.str();
    std::istringstream in(played.input);
    return hosts::parseRecording(in, "the session's input");
  };
  const auto before = [](const std::vector<InputEvent>& all, uint32_t tick) {
    std::vector<InputEvent> events;
    for (const InputEvent& e : all)
      if (e.tick < tick) events.push_back(e);
    return events;
  };

  std::vector<Kept> kept;
  const hosts::Recording whole = play(nullptr, 0, 900, kept);
  // About 500, then the step back at 900 to about 401, and on from there every 500.
  ASSERT_EQ(kept.size(), 4u);
  for (std::size_t i = 0; i < kept.size(); ++i) {
    SCOPED_TRACE(i);
    // Within a frame or two (four ticks each) of where the count started: after a step back,
    // the frame that went on live, a tick or a few after 401.
    const uint32_t from = i == 0 ? 0 : i == 1 ? 401 : kept[i - 1].ticks;
    EXPECT_GE(kept[i].ticks, from + periodicSaveTicks);
    EXPECT_LE(kept[i].ticks, from + periodicSaveTicks + 12);
    // The first was made before the step back, on the input then; the others are the end's.
    EXPECT_EQ(kept[i].input.events,
              i == 0 ? before(keys, kept[i].ticks) : before(whole.events, kept[i].ticks));
  }

  // Played on from a save of 1200 ticks: nothing kept while it replays.
  hosts::Recording save;
  save.events = before(keys, 1200);
  std::vector<Kept> resumed;
  play(&save, 1200, 5000, resumed);
  ASSERT_FALSE(resumed.empty());
  EXPECT_GE(resumed.front().ticks, 1200 + periodicSaveTicks - 4);
  EXPECT_LE(resumed.front().ticks, 1200 + periodicSaveTicks + 4);
}

// The outputs of a run that stepped back hold its final timeline: the input as the recording
// keeps it, played from power-on. A headless replay of that recording writes the same files,
// byte for byte: the sound is not the live session's, with its jump back.
TEST(StepBack, TheOutputsAreTheRecordingsOwnReplay) {
  testing_support::TempDir dir;
  for (const char* file : {"EDITOR.DAT", "SPRITELIB.DAT"})
    fs::copy_file(fs::path(TARNBEL_DATA_DIR) / file, dir.path() / file);
  const std::vector<InputEvent> keys{key(0, 0x4D), key(300, 0xCD), key(300, 0x50), key(700, 0xD0),
                                     key(900, 0x01)};
  const auto outputs = [&dir](const std::string& prefix) {
    SessionOutputs o;
    const std::vector<std::pair<const char*, std::string>> files{
        {"--record", "input.txt"}, {"--wav", "music.wav"}, {"--opl-log", "opl.txt"}};
    for (const auto& [option, name] : files)
      o.requests.push_back(
          {.row = findOutput(option), .path = (dir.path() / (prefix + name)).string()});
    return o;
  };
  // Backspace at tick 600: back to about tick 101, with east held then.
  PlayerHost player(keys, 600);
  SessionOptions options;
  options.data = findDataFiles(dir.path().string());
  options.lastFrame = 1000;  // a bound: Escape ends the run long before
  options.outputs = outputs("live-");
  std::ostringstream out, err;
  const LivePlay played =
      playLive(player, &player, options, ExitContext{}, nullptr, nullptr, 0, out, err);
  ASSERT_EQ(played.result.code, 0) << err.str();
  ASSERT_TRUE(player.steppedBack);

  hosts::HeadlessHost headless(hosts::loadRecording((dir.path() / "live-input.txt").string()));
  SessionOptions replayOptions;
  replayOptions.data = findDataFiles(dir.path().string());
  replayOptions.lastFrame = 1000;
  replayOptions.outputs = outputs("replay-");
  std::ostringstream replayOut, replayErr;
  ASSERT_EQ(runSession(headless, replayOptions, replayOut, replayErr).code, 0) << replayErr.str();
  const auto bytes = [](const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  for (const char* name : {"input.txt", "music.wav", "opl.txt"}) {
    SCOPED_TRACE(name);
    const std::string live = bytes(dir.path() / (std::string("live-") + name));
    EXPECT_FALSE(live.empty());
    EXPECT_TRUE(live == bytes(dir.path() / (std::string("replay-") + name)));
  }
}

// A world that ends at its start: its save is forgotten once, in the frame of the ending, and
// none is kept while the closing text is shown, however often saves are due.
TEST(StepBack, SavesAsItPlaysStopAtTheWorldsEnding) {
  testing_support::TempDir dir;
  for (const char* file : {"EDITOR.DAT", "SPRITELIB.DAT"})
    fs::copy_file(fs::path(TARNBEL_DATA_DIR) / file, dir.path() / file);
  driver::WorldFile w = driver::builtinWorld();
  w.version = driver::worldLogicVersion;
  w.logic.events = {{.trigger = {.kind = driver::TriggerKind::start},
                     .actions = {{.kind = driver::ActionKind::endGame, .lines = {"Bye"}}}}};
  testing_support::writeFile(dir.path() / "WORLD.DAT", driver::encodeWorldFile(w));
  PlayerHost player({key(100, 0x4D)}, 5000);
  SessionOptions options;
  options.data = findDataFiles(dir.path().string());
  int kept = 0;
  int forgotten = 0;
  uint32_t forgottenAtFrame = 0;
  uint32_t frames = 0;
  options.framePresented = [&frames](uint32_t frame) { frames = frame; };
  const PeriodicSave periodic{.everyTicks = 1,
                              .keep = [&kept](const std::string&, uint32_t) { ++kept; },
                              .forget =
                                  [&] {
                                    ++forgotten;
                                    forgottenAtFrame = frames;
                                  }};
  std::ostringstream out, err;
  const LivePlay played =
      playLive(player, &player, options, ExitContext{}, nullptr, nullptr, 0, out, err, &periodic);
  EXPECT_EQ(played.result.code, 0) << err.str();
  EXPECT_TRUE(played.result.worldEnded);
  EXPECT_EQ(kept, 0);
  EXPECT_EQ(forgotten, 1);
  EXPECT_EQ(forgottenAtFrame, 1u);
}

}  // namespace
}  // namespace app
