// One session on the headless host: what reaches the host, the files and the caller, and how
// a run that fails part way still finishes its files.
#include "app/session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/output_table.h"
#include "driver/world_file.h"
#include "hosts/headless/headless_host.h"

namespace app {
namespace {

namespace fs = std::filesystem;

void add(SessionOutputs& outputs, const char* option, const std::string& path) {
  outputs.requests.push_back({.row = findOutput(option), .path = path, .frame = 0});
}

// The headless host, counting what it is handed; it can fault at a tick, as a broken host would.
class WatchedHost : public hosts::HeadlessHost {
 public:
  void waitForTick(const platform::Machine& machine, uint64_t dueClocks) override {
    ++waits;
    if (faultAtWait != 0 && waits == faultAtWait) throw std::runtime_error("the host broke");
    HeadlessHost::waitForTick(machine, dueClocks);
  }
  void oplWrite(const platform::OplWrite& write) override {
    ++oplWrites;
    HeadlessHost::oplWrite(write);
  }
  void programEnded() override {
    ++ends;
    writesAtEnd = oplWrites;
  }
  uint32_t waits = 0;
  uint32_t faultAtWait = 0;  // 0: never
  uint32_t oplWrites = 0;
  uint32_t ends = 0;
  uint32_t writesAtEnd = 0;
};

class SessionTest : public testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("tarnbel-session-" +
           std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static size_t lines(const std::string& text) {
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
  }

  SessionOptions demo(uint32_t frames) const {
    SessionOptions o;
    o.data = findDataFiles(TARNBEL_DATA_DIR);
    o.lastFrame = frames;
    return o;
  }

  fs::path dir;
  WatchedHost host;
  std::ostringstream out, err;
};

// Every synthesiser write reaches the host and the log alike, in one line each; the caller sees
// every frame, and the recording into its stream is there while the run goes on.
TEST_F(SessionTest, WritesReachTheHostAndTheFilesAndFramesTheCaller) {
  SessionOptions o = demo(40);
  add(o.outputs, "--opl-log", (dir / "music.log").string());
  std::ostringstream recording;
  o.recordTo = &recording;
  uint32_t framesSeen = 0;
  std::string recordingAtFrame1;
  o.framePresented = [&](uint32_t frame) {
    EXPECT_EQ(frame, framesSeen + 1);
    framesSeen = frame;
    if (frame == 1) recordingAtFrame1 = recording.str();
  };
  const SessionResult r = runSession(host, o, out, err);
  EXPECT_EQ(r.code, 0) << err.str();
  EXPECT_TRUE(r.programEnded);
  EXPECT_EQ(r.framesPresented, 40u);
  EXPECT_EQ(framesSeen, 40u);
  EXPECT_GT(host.oplWrites, 0u);
  EXPECT_EQ(lines(read(dir / "music.log")), host.oplWrites);
  // The host hears of the end once, after the exit's silencing writes: its sound stops then.
  EXPECT_EQ(host.ends, 1u);
  EXPECT_EQ(host.writesAtEnd, host.oplWrites);
  EXPECT_EQ(recordingAtFrame1.rfind("tarnbel-input 1\n", 0), 0u);
  EXPECT_EQ(err.str(), "");
}

// A world whose start runs its ending: the session tells it from the frame the ending ran in,
// while the closing text is still shown, and at the end; a world without one never does.
TEST_F(SessionTest, TellsThatTheWorldsEndingWasReachedFromItsFrameOn) {
  for (const char* file : {"EDITOR.DAT", "SPRITELIB.DAT"})
    fs::copy_file(fs::path(TARNBEL_DATA_DIR) / file, dir / file);
  struct Case {
    const char* name;
    bool ends;
  };
  for (const Case c : {Case{"an ending at the start", true}, Case{"events but no ending", false}}) {
    SCOPED_TRACE(c.name);
    driver::WorldFile w = driver::builtinWorld();
    w.version = driver::worldLogicVersion;
    w.logic.flags = {{"f", 0}};
    w.logic.events = {
        {.trigger = {.kind = driver::TriggerKind::start},
         .actions = {
             {.kind = c.ends ? driver::ActionKind::endGame : driver::ActionKind::setFlag,
              .lines = c.ends ? std::vector<std::string>{"Bye"} : std::vector<std::string>{}}}}};
    const std::vector<uint8_t> bytes = driver::encodeWorldFile(w);
    std::ofstream(dir / "WORLD.DAT", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    SessionOptions o;
    o.data = findDataFiles(dir.string());
    o.lastFrame = 200;
    Session session(host, std::move(o), out, err);
    ASSERT_TRUE(session.stepFrame()) << err.str();
    EXPECT_EQ(session.result().worldEnded, c.ends);
    while (session.stepFrame()) {
    }
    EXPECT_EQ(session.result().programCode, 0) << err.str();
    EXPECT_EQ(session.result().worldEnded, c.ends);
    // The closing text held its 3 seconds, 75 frames, after the frame that ran the ending.
    EXPECT_EQ(session.result().framesPresented, c.ends ? 76u : 200u);
  }
}

// A fault of ours part way: the exit code is 70, said on err, and the files are still
// finished with what was made before it.
TEST_F(SessionTest, AFaultPartWayEndsWith70AndStillFinishesTheFiles) {
  host.faultAtWait = 30;
  SessionOptions o = demo(0);
  add(o.outputs, "--opl-log", (dir / "music.log").string());
  add(o.outputs, "--record", (dir / "input.rec").string());
  const SessionResult r = runSession(host, o, out, err);
  EXPECT_EQ(r.code, 70);
  EXPECT_FALSE(r.programEnded);
  EXPECT_EQ(host.ends, 1u);  // a fault silences the host's sound too
  EXPECT_EQ(err.str(), "tarnbel: internal error: the host broke\n");
  EXPECT_EQ(lines(read(dir / "music.log")), host.oplWrites);
  EXPECT_EQ(read(dir / "input.rec").rfind("tarnbel-input 1\n", 0), 0u);
  for (const auto& entry : fs::directory_iterator(dir))  // no temporary file is left behind
    EXPECT_TRUE(entry.path().filename() == "music.log" || entry.path().filename() == "input.rec")
        << entry.path();
}

// A session given up part way (its host's loop stopped calling it), after a move, finishes its
// files with what was made, tells the host once, and runs the program no further.
TEST_F(SessionTest, ASessionGivenUpPartWayFinishesItsFiles) {
  SessionOptions o = demo(0);
  add(o.outputs, "--opl-log", (dir / "music.log").string());
  {
    Session first(host, o, out, err);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(first.stepFrame());
    Session session = std::move(first);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(session.stepFrame());
    EXPECT_EQ(session.result().framesPresented, 10u);
    EXPECT_FALSE(session.over());
    EXPECT_EQ(host.ends, 0u);
    EXPECT_FALSE(fs::exists(dir / "music.log"));  // written whole at the end, not before
  }
  EXPECT_EQ(host.ends, 1u);
  EXPECT_GT(host.oplWrites, 0u);
  EXPECT_EQ(lines(read(dir / "music.log")), host.oplWrites);
  EXPECT_EQ(out.str(), "");  // no exit handler, so no farewell
  EXPECT_EQ(err.str(), "");
}

// A file that cannot be opened stops the run before the machine starts.
TEST_F(SessionTest, AFileThatCannotBeOpenedRunsNothing) {
  struct Case {
    const char* what;
    void (*set)(SessionOutputs&, const std::string&);
    int code;
  };
  const Case cases[] = {
      {"wav", [](SessionOutputs& s, const std::string& p) { add(s, "--wav", p); }, 1},
      {"record", [](SessionOutputs& s, const std::string& p) { add(s, "--record", p); }, 1},
      {"video", [](SessionOutputs& s, const std::string& p) { add(s, "--video", p + ".mkv"); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WatchedHost fresh;
    std::ostringstream e;
    SessionOptions o = demo(5);
    c.set(o.outputs, (dir / "no-such-folder" / "file").string());
    const SessionResult r = runSession(fresh, o, out, e);
    EXPECT_EQ(r.code, c.code);
    EXPECT_FALSE(r.programEnded);
    EXPECT_EQ(fresh.waits, 0u);
    EXPECT_NE(e.str().find("no-such-folder"), std::string::npos) << e.str();
  }
}

// A screenshot of a frame the run never reached makes a good end exit 1, with the reason; the
// program's own code is kept for the explanation.
TEST_F(SessionTest, AScreenshotNeverTakenMakesAGoodEndFail) {
  SessionOptions o = demo(3);
  o.outputs.requests = {
      {.row = findOutput("--screenshot"), .path = (dir / "two.png").string(), .frame = 2},
      {.row = findOutput("--screenshot"), .path = (dir / "nine.png").string(), .frame = 9}};
  const SessionResult r = runSession(host, o, out, err);
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.programEnded);
  EXPECT_EQ(r.programCode, 0);
  EXPECT_TRUE(fs::exists(dir / "two.png"));
  EXPECT_FALSE(fs::exists(dir / "nine.png"));
  EXPECT_EQ(err.str(), "tarnbel: --screenshot 9:" + (dir / "nine.png").string() +
                           " was not written: the run ended after frame 3\n");
}

// A row of the test's own, its sink logging what it is handed: a new output needs no more than
// a row and a sink for the session to feed it and finish it in its rank.
struct SinkLog {
  std::vector<std::string> finished;  // "PATH FRAMES", in the order finished
  uint32_t oplWrites = 0;
  uint32_t frames = 0;
  bool framesInOrder = true;
  uint64_t lastFrameClocks = 0;
  uint64_t endClocks = 0;
};
SinkLog sinkLog;

class LoggedSink : public OutputSink {
 public:
  explicit LoggedSink(std::string path) : path_(std::move(path)) {}
  void oplWrite(const platform::OplWrite& /*write*/) override { ++sinkLog.oplWrites; }
  void frame(const platform::Vga& /*vga*/, uint64_t clocks, uint32_t frame,
             OutputReport& /*report*/) override {
    ++sinkLog.frames;
    sinkLog.framesInOrder &= frame > lastFrame_ && clocks >= sinkLog.lastFrameClocks;
    lastFrame_ = frame;
    sinkLog.lastFrameClocks = clocks;
  }
  void finish(uint64_t endClocks, uint32_t framesPresented, OutputReport& report) override {
    sinkLog.finished.push_back(path_ + " " + std::to_string(framesPresented));
    sinkLog.endClocks = endClocks;
    if (path_ == "broken") report.fail("broken: cannot write");
  }

 private:
  std::string path_;
  uint32_t lastFrame_ = 0;
};

constexpr OutputRow loggedRow(int finishRank) {
  return {.option = "--logged",
          .argument = "FILE",
          .help = "",
          .kind = OutputKind::sound,
          .repeatable = true,
          .finishRank = finishRank,
          .nameNeeds = nullptr,
          .open = [](const OutputRequest& r, const OutputSettings&) -> std::unique_ptr<OutputSink> {
            return std::make_unique<LoggedSink>(r.path);
          }};
}
constexpr OutputRow early = loggedRow(0), late = loggedRow(9);

TEST_F(SessionTest, EveryOutputIsFedAndFinishedInItsRank) {
  sinkLog = {};
  SessionOptions o = demo(40);
  o.outputs.requests = {{.row = &late, .path = "broken", .frame = 0},
                        {.row = &early, .path = "first", .frame = 0},
                        {.row = &late, .path = "last", .frame = 0}};
  add(o.outputs, "--opl-log", (dir / "music.log").string());
  const SessionResult r = runSession(host, o, out, err);
  // Each write and frame reached each of the three.
  EXPECT_EQ(sinkLog.oplWrites, 3 * host.oplWrites);
  EXPECT_EQ(sinkLog.frames, 3 * 40u);
  EXPECT_TRUE(sinkLog.framesInOrder);
  EXPECT_EQ(lines(read(dir / "music.log")), host.oplWrites);
  EXPECT_EQ(sinkLog.finished, (std::vector<std::string>{"first 40", "broken 40", "last 40"}));
  EXPECT_GE(sinkLog.endClocks, sinkLog.lastFrameClocks);
  EXPECT_GT(sinkLog.endClocks, 0u);
  // One output not written makes a good end 1, with its reason, and the rest still finished.
  EXPECT_TRUE(r.programEnded);
  EXPECT_EQ(r.programCode, 0);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(err.str(), "tarnbel: broken: cannot write\n");
}

}  // namespace
}  // namespace app
