// Many reloads and steps back in one run, at ticks drawn at random: saves of the map that differ,
// broken saves that must leave the game playing on, and Backspace, in quick succession. Every
// save is seen once and answered with its line, the run ends well, and what the window shows
// after the last restart is what a headless replay of the session's input on the last world
// shows, tick for tick.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/explain.h"
#include "app/session.h"
#include "app/source_world.h"
#include "app/watch_run.h"
#include "hosts/common/input/live_controls.h"
#include "hosts/common/input/recording.h"
#include "hosts/headless/headless_host.h"
#include "platform/machine.h"
#include "support/test_level.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using platform::InputEvent;

uint64_t frameHash(const platform::Vga& vga) {
  uint64_t h = 14695981039346656037ull;
  const auto mix = [&h](uint8_t b) { h = (h ^ b) * 1099511628211ull; };
  for (int i = 0; i < platform::Vga::frameBytes; ++i) mix(vga.memory()[i]);
  for (const uint8_t b : vga.dac()) mix(b);
  return h;
}

std::string textOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void writeText(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

// The map's three saves: as it is, with the hero's label changed (the picture differs), and cut
// off half way (a map that cannot be read: a fault).
struct MapSaves {
  explicit MapSaves(const fs::path& map) : plain(textOf(map)) {
    const std::string from = "value=\"The Hero\"";
    const std::size_t at = plain.find(from);
    if (at != std::string::npos)
      relabelled = plain.substr(0, at) + "value=\"The Heroine\"" + plain.substr(at + from.size());
    broken = plain.substr(0, plain.size() / 2);
  }
  std::string plain, relabelled, broken;
};

// A player who keeps editing: virtual time as headless, keys drawn at random, and at ticks
// drawn at random (in the middle of a frame's wait, where a save from an editor lands) a good
// save of the map, a broken one or Backspace, until `actions` have been taken; then Escape.
// Every tick it waits for after the last restart is looked at.
class EditingPlayer : public platform::Host, public hosts::LiveControls {
 public:
  EditingPlayer(fs::path map, const MapSaves& saves, uint32_t seed, int actions)
      : map_(std::move(map)), saves_(saves), draw_(seed), actionsLeft_(actions) {
    nextActionAt_ = gap();
  }

  void waitForTick(const platform::Machine& machine, uint64_t /*dueClocks*/) override {
    const uint32_t tick = machine.ticks();
    if (restarted_) {
      restarted_ = false;
      shown.clear();
    }
    shown[tick] = frameHash(machine.vga());
    lastTick_ = tick;
    if (actionsLeft_ == 0 || tick < nextActionAt_) return;
    --actionsLeft_;
    nextActionAt_ = tick + gap();
    // The last is a good save, and Escape comes a while after it: the run ends on a world that
    // plays, once that save's reload has been made.
    if (actionsLeft_ == 0) escapeAt_ = tick + 50;
    const int kind = actionsLeft_ == 0 ? 9 : std::uniform_int_distribution<int>(0, 9)(draw_);
    switch (kind) {
      case 0:
      case 1:
        stepBackAsked_ = true;
        break;
      case 2:
        writeText(map_, saves_.broken);
        ++brokenSaves;
        break;
      default:
        // The label toggled, or the same map written again: a save is a save.
        relabelled_ =
            std::uniform_int_distribution<int>(0, 2)(draw_) == 0 ? relabelled_ : !relabelled_;
        writeText(map_, relabelled_ ? saves_.relabelled : saves_.plain);
        ++goodSaves;
        break;
    }
  }
  void collectInput(uint32_t tick, std::vector<InputEvent>& events) override {
    if (actionsLeft_ == 0 && tick >= escapeAt_) {
      events.push_back({.tick = tick, .kind = InputEvent::Kind::key, .byte = 0x01});
      return;
    }
    // Now and then an arrow or Ctrl pressed or let go.
    if (std::uniform_int_distribution<int>(0, 29)(draw_) != 0) return;
    static constexpr uint8_t keys[] = {0x48, 0x4B, 0x4D, 0x50, 0x1D};
    const uint8_t make = keys[std::uniform_int_distribution<int>(0, 4)(draw_)];
    const bool press = std::uniform_int_distribution<int>(0, 1)(draw_) == 0;
    events.push_back({.tick = tick,
                      .kind = InputEvent::Kind::key,
                      .byte = static_cast<uint8_t>(press ? make : make | 0x80)});
  }
  bool joystickAttached() const override { return false; }
  void oplWrite(const platform::OplWrite& /*write*/) override {}
  void oplTakeUp(const platform::OplRegisters& /*registers*/, uint64_t /*clocks*/,
                 uint32_t /*tick*/) override {
    restarted_ = true;  // the first wait of a restarted machine follows
  }

  bool takeStepBack() override {
    if (!stepBackAsked_) return false;
    stepBackAsked_ = false;
    ++stepsBack;
    return true;
  }
  void showFaults(const std::vector<std::string>& lines) override {
    if (!lines.empty()) ++faultsShown;
  }
  hosts::StartChoice askAtStart(const std::vector<std::string>& /*lines*/) override {
    return hosts::StartChoice::newGame;
  }

  // Whether the map as last saved is the relabelled one.
  bool relabelled() const { return relabelled_; }

  int goodSaves = 0, brokenSaves = 0, stepsBack = 0, faultsShown = 0;
  std::map<uint32_t, uint64_t> shown;  // since the last restart

 private:
  // From one action to the next: two frames or more, so that each is seen by itself, and up
  // to 15 frames.
  uint32_t gap() { return std::uniform_int_distribution<uint32_t>(8, 60)(draw_); }

  fs::path map_;
  const MapSaves& saves_;
  std::mt19937 draw_;
  int actionsLeft_;
  uint32_t nextActionAt_ = 0;
  uint32_t lastTick_ = 0;
  bool stepBackAsked_ = false;
  bool relabelled_ = false;
  uint32_t escapeAt_ = 0;
  bool restarted_ = false;
};

std::size_t countOf(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(ReloadStress, ManyRestartsAtRandomTicksEachAnsweredAndTheLastPlaysAsItsReplay) {
  testing_support::TempDir dir;
  fs::create_directory(dir.path() / "world");
  for (const char* name : {"world.tmx", "world.song", "tiles.tsx", "tiles.png", "sprites.png"})
    fs::copy_file(fs::path(TARNBEL_ASSETS_DIR) / name, dir.path() / "world" / name);
  const fs::path map = dir.path() / "world" / "world.tmx";
  const MapSaves saves(map);
  ASSERT_FALSE(saves.relabelled.empty()) << "the demo's hero has no label to change";
  std::ostringstream packing;
  int code = 0;
  const std::optional<SourceWorld> world = packSourceWorld(map, packing, code);
  ASSERT_TRUE(world) << packing.str();

  {
    const uint32_t seed = 1;  // the draws are the same in every build: a failure replays
    writeText(map, saves.plain);
    EditingPlayer player(map, saves, seed, 130);
    SessionOptions options;
    options.data = dataFolderOf(*world);
    options.lastFrame = 20000;  // a bound: the player's Escape ends the run long before
    const WatchedWorld watched{.map = map, .sources = world->sources};
    std::ostringstream out, err;
    const LivePlay played =
        playLive(player, &player, options, ExitContext{}, &watched, nullptr, 0, out, err);
    const std::string said = err.str();
    ASSERT_EQ(played.result.code, 0) << said.substr(0, 4000);
    ASSERT_TRUE(played.result.programEnded);
    ASSERT_LT(played.result.framesPresented, options.lastFrame);
    EXPECT_EQ(said.find("no code"), std::string::npos);

    // Each save answered once: reloaded, or refused with the game playing on.
    EXPECT_GT(player.goodSaves, 60);
    EXPECT_GT(player.brokenSaves, 5);
    EXPECT_GT(player.stepsBack, 15);
    EXPECT_EQ(countOf(said, " reloaded at tick "), static_cast<std::size_t>(player.goodSaves));
    EXPECT_EQ(countOf(said, " not reloaded: "), static_cast<std::size_t>(player.brokenSaves));
    EXPECT_EQ(countOf(said, "tarnbel: stepped back to tick "),
              static_cast<std::size_t>(player.stepsBack));
    EXPECT_EQ(player.faultsShown, player.brokenSaves);

    // The last session, from its hand-over to its end, as a headless replay of its input on
    // the world last saved shows it.
    std::istringstream input(played.input);
    hosts::HeadlessHost headless(hosts::parseRecording(input, "the session's input"));
    class Looking : public platform::Host {
     public:
      explicit Looking(platform::Host& inner) : inner_(inner) {}
      void waitForTick(const platform::Machine& machine, uint64_t dueClocks) override {
        shown[machine.ticks()] = frameHash(machine.vga());
        inner_.waitForTick(machine, dueClocks);
      }
      void collectInput(uint32_t tick, std::vector<InputEvent>& events) override {
        inner_.collectInput(tick, events);
      }
      bool joystickAttached() const override { return inner_.joystickAttached(); }
      void oplWrite(const platform::OplWrite& write) override { inner_.oplWrite(write); }
      std::map<uint32_t, uint64_t> shown;

     private:
      platform::Host& inner_;
    } looking(headless);
    std::ostringstream packedOut;
    const std::optional<SourceWorld> last = packSourceWorld(map, packedOut, code);
    ASSERT_TRUE(last) << packedOut.str();
    SessionOptions replayOptions;
    replayOptions.data = dataFolderOf(*last);
    replayOptions.lastFrame = options.lastFrame;
    std::ostringstream replayOut, replayErr;
    ASSERT_EQ(runSession(looking, replayOptions, replayOut, replayErr).code, 0) << replayErr.str();
    ASSERT_FALSE(player.shown.empty());
    for (const auto& [tick, hash] : player.shown) {
      const auto it = looking.shown.find(tick);
      ASSERT_NE(it, looking.shown.end()) << "tick " << tick;
      ASSERT_EQ(hash, it->second) << "tick " << tick;
    }
  }
}

}  // namespace
}  // namespace app
