// The window's music across a step back and a reload: the replayed machine's writes are never
// played, and at the live tick the device's chip takes up the state they left, so the music
// goes on from there with no write late for its sample.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/explain.h"
#include "app/output_table.h"
#include "app/session.h"
#include "app/source_world.h"
#include "app/watch_run.h"
#include "hosts/common/input/live_controls.h"
#include "hosts/common/sound/opl_renderer.h"
#include "hosts/common/sound/opl_stream.h"
#include "hosts/common/time/machine_time.h"
#include "hosts/common/time/tick_clock.h"
#include "platform/machine.h"
#include "support/test_level.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using platform::InputEvent;
using platform::OplRegisters;

InputEvent key(uint32_t tick, uint8_t byte) {
  return {.tick = tick, .kind = InputEvent::Kind::key, .byte = byte};
}

// A sample that is a function of the registers alone, so that what the device plays after a
// take-up can be set beside a fresh chip's; each write is journalled with the sample it was
// applied before.
int16_t levelOf(const OplRegisters& registers) {
  uint32_t h = 2166136261u;
  for (const uint8_t b : registers) h = (h ^ b) * 16777619u;
  return static_cast<int16_t>(h >> 16);
}

class RegisterRenderer : public hosts::OplRenderer {
 public:
  struct Applied {
    uint64_t sample;
    uint8_t reg;
    uint8_t value;
  };
  uint32_t sampleRateHz() const override { return hosts::oplChipRateHz; }
  void write(uint8_t reg, uint8_t value) override {
    registers[reg] = value;
    journal.push_back({rendered_, reg, value});
  }
  void render(int16_t* samples, std::size_t count) override {
    std::fill(samples, samples + count, levelOf(registers));
    rendered_ += count;
  }

  OplRegisters registers{};
  std::vector<Applied> journal;

 private:
  uint64_t rendered_ = 0;
};

// The window's sound without a window or a device: real time passes exactly to each tick's
// due time, the clock and the stream are the desktop's, and the samples each wait makes due
// are rendered there, as the window renders them after a frame. Backspace is asked for at
// `stepBackAt`; after the step back, `touched` is saved again at `saveAt`, which a watch
// takes for an edit.
class SoundingHost : public platform::Host, public hosts::LiveControls {
 public:
  struct TakeUp {
    OplRegisters registers;
    uint32_t liveTick;
    uint64_t sample;  // where the stream placed it
  };
  struct Placed {
    uint64_t sample;
    uint8_t reg;
    uint8_t value;
  };

  SoundingHost(std::vector<InputEvent> keys, uint32_t stepBackAt, uint32_t saveAt, fs::path touched)
      : keys_(std::move(keys)),
        stepBackAt_(stepBackAt),
        saveAt_(saveAt),
        touched_(std::move(touched)) {}

  void waitForTick(const platform::Machine& machine, uint64_t dueClocks) override {
    const uint64_t now = machine.nowClocks();
    lastTick_ = machine.ticks();
    if (!clock_.started()) {
      clock_.start(nowNs_, now);
      stream.startAt(now);
    }
    const uint64_t skippedBefore = clock_.skippedClocks();
    const int64_t dueNs = clock_.dueNs(dueClocks, nowNs_);
    if (clock_.skippedClocks() != skippedBefore)
      stream.skip(clock_.skippedClocks() - skippedBefore);
    if (pending_) {
      takeUps.push_back({*pending_, machine.ticks() + 1, stream.sampleDue(now)});
      stream.takeUp(*pending_, now);
      pending_.reset();
    }
    const uint64_t due = stream.sampleDue(now);
    if (due > stream.samplesRendered()) {
      const std::size_t at = heard.size();
      heard.resize(at + static_cast<std::size_t>(due - stream.samplesRendered()));
      stream.fill(heard.data() + at, heard.size() - at);
    }
    nowNs_ = std::max(nowNs_, dueNs);
    if (steppedBack_ && !saved_ && lastTick_ >= saveAt_) {
      saved_ = true;
      std::ifstream in(touched_, std::ios::binary);
      const std::string bytes{std::istreambuf_iterator<char>(in), {}};
      in.close();
      std::ofstream(touched_, std::ios::binary) << bytes;
    }
  }
  void collectInput(uint32_t tick, std::vector<InputEvent>& events) override {
    while (taken_ < keys_.size() && keys_[taken_].tick <= tick) events.push_back(keys_[taken_++]);
  }
  bool joystickAttached() const override { return false; }
  void oplWrite(const platform::OplWrite& write) override {
    if (!takeUps.empty())
      live.back().push_back({stream.sampleDue(write.clocks), write.reg, write.value});
    stream.push(write);
  }
  void oplTakeUp(const OplRegisters& registers, uint64_t /*clocks*/, uint32_t /*tick*/) override {
    pending_ = registers;
    live.emplace_back();
  }
  bool takeStepBack() override {
    if (steppedBack_ || lastTick_ < stepBackAt_) return false;
    steppedBack_ = true;
    return true;
  }
  void showFaults(const std::vector<std::string>& /*lines*/) override {}
  hosts::StartChoice askAtStart(const std::vector<std::string>& /*lines*/) override {
    return hosts::StartChoice::newGame;
  }

  RegisterRenderer chip;
  hosts::OplStream stream{chip};
  std::vector<int16_t> heard;  // every sample the device was given
  std::vector<TakeUp> takeUps;
  std::vector<std::vector<Placed>> live;  // the writes after each take-up, where they go

 private:
  std::vector<InputEvent> keys_;
  uint32_t stepBackAt_, saveAt_;
  fs::path touched_;
  hosts::TickClock clock_;
  int64_t nowNs_ = 1'000'000'000;
  uint32_t lastTick_ = 0;
  std::size_t taken_ = 0;
  bool steppedBack_ = false, saved_ = false;
  std::optional<OplRegisters> pending_;
};

struct LoggedWrite {
  uint32_t tick;
  uint8_t reg, value;
};

std::vector<LoggedWrite> readOplLog(const fs::path& path) {
  std::ifstream in(path);
  std::vector<LoggedWrite> writes;
  for (std::string line; std::getline(in, line);) {
    unsigned tick = 0, reg = 0, value = 0;
    std::istringstream fields(line);
    fields >> std::dec >> tick >> std::hex >> reg >> value;
    writes.push_back(
        {static_cast<uint32_t>(tick), static_cast<uint8_t>(reg), static_cast<uint8_t>(value)});
  }
  return writes;
}

TEST(LiveSound, AStepBackAndAReloadTakeUpTheReplayedChipStateWithNoWriteLate) {
  testing_support::TempDir dir;
  fs::copy(TARNBEL_ASSETS_DIR, dir.path() / "world", fs::copy_options::recursive);
  const fs::path map = dir.path() / "world" / "world.tmx";
  std::ostringstream packing;
  int code = 0;
  const std::optional<SourceWorld> world = packSourceWorld(map, packing, code);
  ASSERT_TRUE(world) << packing.str();

  // East, then south; Backspace at 700 goes back to about 201; the song saved again at 500
  // reloads there; Escape at 900.
  SoundingHost player(
      {key(50, 0x4D), key(300, 0xCD), key(650, 0x50), key(690, 0xD0), key(900, 0x01)}, 700, 500,
      dir.path() / "world" / "world.song");
  SessionOptions options;
  options.data = dataFolderOf(*world);
  options.lastFrame = 1000;  // a bound: Escape ends the run long before
  const fs::path logPath = dir.path() / "opl.txt";
  options.outputs.requests.push_back(
      {.row = findOutput("--opl-log"), .path = logPath.string(), .frame = 0});
  const WatchedWorld watched{.map = map, .sources = world->sources};
  std::ostringstream out, err;
  const LivePlay played =
      playLive(player, &player, options, ExitContext{}, &watched, nullptr, 0, out, err);
  ASSERT_EQ(played.result.code, 0) << err.str();
  EXPECT_NE(err.str().find("tarnbel: stepped back to tick"), std::string::npos) << err.str();
  EXPECT_NE(err.str().find("reloaded at tick"), std::string::npos) << err.str();

  EXPECT_EQ(player.stream.lateWrites(), 0u);
  ASSERT_EQ(player.takeUps.size(), 2u);
  EXPECT_LT(player.takeUps[0].liveTick, 300u) << "the step back";
  EXPECT_GT(player.takeUps[1].liveTick, 500u) << "the reload, after the song's save";

  // The last session's log holds its replay too: the step back's replay and what was played
  // live after it are the same input, so each take-up's state is its writes before the tick.
  const std::vector<LoggedWrite> log = readOplLog(logPath);
  ASSERT_FALSE(log.empty());
  for (std::size_t k = 0; k < player.takeUps.size(); ++k) {
    const SoundingHost::TakeUp& t = player.takeUps[k];
    SCOPED_TRACE("take-up at tick " + std::to_string(t.liveTick));
    OplRegisters replayed{};
    for (const LoggedWrite& w : log)
      if (w.tick < t.liveTick) replayed[w.reg] = w.value;
    EXPECT_EQ(t.registers, replayed);
    // The device's chip, once the writes up to the take-up's sample are applied.
    OplRegisters device{};
    for (const RegisterRenderer::Applied& a : player.chip.journal)
      if (a.sample <= t.sample) device[a.reg] = a.value;
    EXPECT_EQ(device, replayed);

    // From the take-up on, the device plays what a fresh chip given the replayed state and
    // then the live writes plays, up to the next take-up.
    const std::size_t end =
        k + 1 < player.takeUps.size() ? player.takeUps[k + 1].sample : player.heard.size();
    ASSERT_LE(end, player.heard.size());
    ASSERT_LT(t.sample + 1000, end) << "the device played on after the take-up";
    OplRegisters fresh = replayed;
    std::size_t next = 0;
    const std::vector<SoundingHost::Placed>& after = player.live[k];
    for (std::size_t i = t.sample; i < end; ++i) {
      while (next < after.size() && after[next].sample <= i) {
        fresh[after[next].reg] = after[next].value;
        ++next;
      }
      ASSERT_EQ(player.heard[i], levelOf(fresh)) << "sample " << i;
    }
  }
}

}  // namespace
}  // namespace app
