// Sessions driven by a host that owns the loop: frame by frame from a loop of its own, and a
// catch-up through a recording at full speed before the live host takes over. Both must play
// the golden recordings as the headless host does, to the byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/output_table.h"
#include "app/session.h"
#include "driver/program.h"
#include "hosts/common/input/catch_up_host.h"
#include "hosts/common/input/recording.h"
#include "hosts/headless/headless_host.h"
#include "platform/machine.h"
#include "support/case_name.h"
#include "support/file_text.h"
#include "support/frame_hash.h"
#include "support/test_level.h"
#include "support/test_sprites.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using platform::InputEvent;
using testing_support::fileText;
using testing_support::frameHash;

// A host whose framework owns the loop: its waits never block (the loop paces the frames), and
// its input is what the loop queued, handed over at the ticks it was queued for.
class LoopHost : public platform::Host {
 public:
  explicit LoopHost(bool stick) : stick_(stick) {}
  void waitForTick(const platform::Machine& machine, uint64_t /*dueClocks*/) override {
    if (waits++ == 0) firstWaitTick = machine.ticks() + 1;
  }
  void collectInput(uint32_t tick, std::vector<InputEvent>& events) override {
    while (taken_ < queued.size() && queued[taken_].tick <= tick)
      events.push_back(queued[taken_++]);
  }
  bool joystickAttached() const override { return stick_; }
  void oplWrite(const platform::OplWrite& /*write*/) override { ++oplWrites; }
  void programEnded() override { ++ends; }

  std::vector<InputEvent> queued;  // by the loop, in tick order
  uint32_t waits = 0;
  uint32_t firstWaitTick = 0;  // the tick of its first wait
  uint32_t oplWrites = 0;
  uint32_t ends = 0;

 private:
  bool stick_;
  std::size_t taken_ = 0;
};

// The headless host, looking at each frame while the machine waits in it.
class WatchedHeadless : public hosts::HeadlessHost {
 public:
  using HeadlessHost::HeadlessHost;
  void waitForTick(const platform::Machine& machine, uint64_t dueClocks) override {
    if (frame > 0) frames.resize(frame), frames[frame - 1] = frameHash(machine.vga());
    HeadlessHost::waitForTick(machine, dueClocks);
  }
  uint32_t frame = 0;  // the frame in video memory, set by the session's caller
  std::vector<uint64_t> frames;
};

struct Case {
  const char* golden;  // a recording of tests/golden
  // The tick from which the host's own loop gives the input; before it, a catch-up plays the
  // recording at full speed. None: the loop's host alone, from power-on.
  std::optional<uint32_t> liveTick;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.golden;
  if (c.liveTick) *os << " live from tick " << *c.liveTick;
}

class SessionLoopTest : public testing::TestWithParam<Case> {
 protected:
  struct GoldenRun {
    hosts::Recording recording;
    uint32_t frames = 0;
    std::vector<uint32_t> shots;
  };

  // The recording, its '# golden' line, and its world's data written into data/.
  GoldenRun prepare() {
    const fs::path path = fs::path(TARNBEL_GOLDEN_DIR) / (std::string(GetParam().golden) + ".txt");
    GoldenRun run;
    run.recording = hosts::loadRecording(path.string());
    std::ifstream in(path);
    std::string line, world;
    while (std::getline(in, line)) {
      if (line.rfind("# golden ", 0) != 0) continue;
      std::istringstream words(line.substr(9));
      std::string word;
      while (words >> word) {
        const std::string key = word.substr(0, word.find('='));
        const std::string value = word.substr(word.find('=') + 1);
        if (key == "world") world = value;
        if (key == "frames") run.frames = static_cast<uint32_t>(std::stoul(value));
        if (key == "shots") {
          std::istringstream list(value);
          std::string frame;
          while (std::getline(list, frame, ',')) run.shots.push_back(std::stoul(frame));
        }
      }
    }
    fs::create_directories(data());
    if (world == "walled") {
      testing_support::TestLevel::walledRooms().write(data() / "EDITOR.DAT");
      testing_support::writeTestSpriteLibrary(data() / "SPRITELIB.DAT");
    } else {
      EXPECT_EQ(world, "demo");
      for (const char* file : {"EDITOR.DAT", "SPRITELIB.DAT"})
        fs::copy_file(fs::path(TARNBEL_DATA_DIR) / file, data() / file);
    }
    return run;
  }

  SessionOptions options(const GoldenRun& run) const {
    SessionOptions o;
    o.data = findDataFiles(data().string());
    o.lastFrame = run.frames;
    o.outputs.requests.push_back(
        {.row = findOutput("--opl-log"), .path = (dir.path() / "opl.txt").string(), .frame = 0});
    for (const uint32_t shot : run.shots) {
      char name[32];
      std::snprintf(name, sizeof name, "frame-%04u.png", shot);
      o.outputs.requests.push_back(
          {.row = findOutput("--screenshot"), .path = (dir.path() / name).string(), .frame = shot});
    }
    return o;
  }

  fs::path data() const { return dir.path() / "data"; }

  testing_support::TempDir dir;
};

TEST_P(SessionLoopTest, PlaysTheGoldenRecordingFrameByFrameFromItsOwnLoop) {
  const Case& c = GetParam();
  const GoldenRun run = prepare();
  const std::vector<InputEvent>& events = run.recording.events;

  // The headless run of the same recording, each of its frames looked at.
  std::vector<uint64_t> headlessFrames;
  {
    WatchedHeadless headless(run.recording);
    SessionOptions o;
    o.data = findDataFiles(data().string());
    o.lastFrame = run.frames;
    o.framePresented = [&](uint32_t frame) { headless.frame = frame; };
    std::ostringstream out, err;
    const SessionResult r = runSession(headless, o, out, err);
    ASSERT_EQ(r.code, 0) << err.str();
    headlessFrames = headless.frames;
  }

  // Behind a catch-up the live host has no stick of its own: whether there is one is the
  // recording's, its power-on.
  LoopHost live(c.liveTick ? false : run.recording.joystickPresent);
  std::optional<hosts::CatchUpHost> catchUp;
  platform::Host* front = &live;
  std::vector<InputEvent> liveEvents = events;
  if (c.liveTick) {
    hosts::Recording before{.joystickPresent = run.recording.joystickPresent,
                            .start = run.recording.start,
                            .events = {}};
    liveEvents.clear();
    for (const InputEvent& e : events)
      (e.tick < *c.liveTick ? before.events : liveEvents).push_back(e);
    front = &catchUp.emplace(live, std::move(before), *c.liveTick);
  }

  // The host's loop: queue the input the next frame's ticks can take, step, look at the frame.
  std::size_t fed = 0;
  const auto queueUpTo = [&](uint32_t tick) {
    while (fed < liveEvents.size() && liveEvents[fed].tick <= tick)
      live.queued.push_back(liveEvents[fed++]);
  };
  SessionOptions o = options(run);
  std::ostringstream recording, out, err;
  o.recordTo = &recording;
  queueUpTo(1 + driver::ticksPerFrame);  // what reaches the devices at power-on, and frame 1
  Session session(*front, o, out, err);
  std::vector<uint64_t> loopFrames;
  uint32_t turns = 0;
  for (; turns <= run.frames; ++turns) {  // bounded: the run ends by frame `frames`
    queueUpTo(session.ticks() + driver::ticksPerFrame + 1);
    if (!session.stepFrame()) break;
    ASSERT_NE(session.machine(), nullptr);
    loopFrames.push_back(frameHash(session.machine()->vga()));
    if (c.liveTick && session.ticks() + 1 < *c.liveTick) {
      EXPECT_EQ(live.waits, 0u);  // the catch-up never waits on the live host's clock
    }
  }
  ASSERT_TRUE(session.over()) << "still running after " << turns << " steps";
  EXPECT_FALSE(session.stepFrame());  // an ended run stays ended
  const SessionResult& r = session.result();
  EXPECT_EQ(r.code, 0) << err.str();
  EXPECT_TRUE(r.programEnded);
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(out.str(), "Thank you for using Tarnbel\r\n");
  EXPECT_EQ(live.ends, 1u);
  if (c.liveTick) {
    EXPECT_EQ(live.firstWaitTick, *c.liveTick);
  } else {
    EXPECT_EQ(live.firstWaitTick, 1u);
  }

  // Every frame the loop saw is the headless run's (its last it never sees: the run ended in
  // that step, and the exit handler set text mode).
  ASSERT_EQ(loopFrames.size() + 1, headlessFrames.size());
  for (std::size_t i = 0; i < loopFrames.size(); ++i)
    ASSERT_EQ(loopFrames[i], headlessFrames[i]) << "frame " << i + 1;
  // The files are the golden ones, and the session's recording is the input it replayed.
  const fs::path golden = fs::path(TARNBEL_GOLDEN_DIR) / c.golden;
  for (const auto& shot : o.outputs.requests) {
    if (shot.row != findOutput("--screenshot")) continue;
    const fs::path name = fs::path(shot.path).filename();
    EXPECT_EQ(fileText(shot.path), fileText(golden / name)) << name;
  }
  EXPECT_EQ(fileText(dir.path() / "opl.txt"), fileText(golden / "opl.txt"));
  EXPECT_GT(live.oplWrites, 0u);
  std::istringstream recorded(recording.str());
  const hosts::Recording again = hosts::parseRecording(recorded, "the session's recording");
  EXPECT_EQ(again.joystickPresent, run.recording.joystickPresent);
  EXPECT_EQ(again.events, events);
}

INSTANTIATE_TEST_SUITE_P(Runs, SessionLoopTest,
                         testing::Values(Case{"demo-walk", std::nullopt}, Case{"demo-walk", 320},
                                         Case{"walled-joystick", 700}),
                         [](const testing::TestParamInfo<Case>& run) {
                           return testing_support::caseName(
                               std::string(run.param.golden) +
                               (run.param.liveTick
                                    ? " live from " + std::to_string(*run.param.liveTick)
                                    : " live"));
                         });

}  // namespace
}  // namespace app
