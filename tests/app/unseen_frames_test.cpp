// A catch-up to a live tick leaves the picture's copies undone while no one looks: the frame
// on screen when the live host first looks, and everything after it, must be what a run that
// drew every frame shows, whatever tick the catch-up ends at; and the program, whose frames
// went undrawn, makes the same synthesiser writes and takes the same input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/data_files.h"
#include "app/output_table.h"
#include "app/session.h"
#include "hosts/common/input/catch_up_host.h"
#include "hosts/common/input/recording.h"
#include "hosts/headless/headless_host.h"
#include "platform/machine.h"
#include "support/test_level.h"
#include "support/tick_watching_host.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using platform::InputEvent;
using testing_support::TickWatchingHost;

// East across the first room's doorway, then south, Ctrl (the boomerang) on the way: the hero
// changes rooms, so the background is drawn again while the frames go unseen.
hosts::Recording walk() {
  hosts::Recording r;
  const auto key = [&r](uint32_t tick, uint8_t byte) {
    r.events.push_back({.tick = tick, .kind = InputEvent::Kind::key, .byte = byte});
  };
  key(2, 0x4D);
  key(150, 0x1D);
  key(160, 0x9D);
  key(300, 0xCD);
  key(300, 0x50);
  key(520, 0xD0);
  key(530, 0x4B);
  return r;
}

struct Played {
  std::map<uint32_t, uint64_t> shown;
  std::string writes;  // the run's OPL log, every synthesiser write with its time
  std::string input;
};

constexpr uint32_t frames = 220;

// A session's outputs: its OPL log at `log`, which takes no frames.
SessionOutputs oplLog(const fs::path& log) {
  SessionOutputs outputs;
  outputs.requests.push_back({.row = findOutput("--opl-log"), .path = log.string()});
  return outputs;
}

std::string textOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

Played playWhole(const DataFolder& data, const fs::path& log) {
  TickWatchingHost host(walk());
  SessionOptions options;
  options.data = data;
  options.lastFrame = frames;
  options.outputs = oplLog(log);
  std::ostringstream out, err, input;
  options.recordTo = &input;
  EXPECT_EQ(runSession(host, options, out, err).code, 0) << err.str();
  return {host.shown, textOf(log), input.str()};
}

// The catch-up: the walk's ticks before `liveTick` replayed, the rest given by the live host.
Played catchUpTo(const DataFolder& data, uint32_t liveTick, const fs::path& log) {
  hosts::Recording after;
  for (const InputEvent& e : walk().events)
    if (e.tick >= liveTick) after.events.push_back(e);
  TickWatchingHost live(after);
  hosts::CatchUpHost catchUp(live, walk(), liveTick);
  SessionOptions options;
  options.data = data;
  options.lastFrame = frames;
  options.unseenBefore = liveTick;
  options.outputs = oplLog(log);
  std::ostringstream out, err, input;
  options.recordTo = &input;
  EXPECT_EQ(runSession(catchUp, options, out, err).code, 0) << err.str();
  return {live.shown, textOf(log), input.str()};
}

TEST(UnseenFrames, TheLiveHostSeesEveryFrameAsAWholeRunDrawsItAtAnyLiveTick) {
  testing_support::TempDir dir;
  for (const char* file : {"EDITOR.DAT", "SPRITELIB.DAT"})
    fs::copy_file(fs::path(TARNBEL_DATA_DIR) / file, dir.path() / file);
  const DataFolder data = findDataFiles(dir.path().string());
  const Played whole = playWhole(data, dir.path() / "whole.txt");
  ASSERT_FALSE(whole.writes.empty());
  ASSERT_GT(whole.shown.size(), 800u);

  // Live ticks in every place of a frame's four ticks, at the start, and past a room change.
  for (const uint32_t liveTick : {1u, 2u, 30u, 33u, 34u, 35u, 36u, 401u, 402u, 403u, 404u, 777u}) {
    SCOPED_TRACE("live from tick " + std::to_string(liveTick));
    const Played caught = catchUpTo(data, liveTick, dir.path() / "caught.txt");
    ASSERT_FALSE(caught.shown.empty());
    EXPECT_EQ(caught.shown.begin()->first + 1, std::max(liveTick, 1u));
    for (const auto& [tick, hash] : caught.shown) {
      const auto it = whole.shown.find(tick);
      ASSERT_NE(it, whole.shown.end()) << "tick " << tick;
      ASSERT_EQ(hash, it->second) << "tick " << tick;
    }
    EXPECT_TRUE(caught.writes == whole.writes);
    EXPECT_EQ(caught.input, whole.input);
  }
}

TEST(UnseenFrames, FramesBeforeTheLiveTickAreNotCopiedUnlessAnOutputTakesThem) {
  testing_support::TempDir dir;
  for (const char* file : {"EDITOR.DAT", "SPRITELIB.DAT"})
    fs::copy_file(fs::path(TARNBEL_DATA_DIR) / file, dir.path() / file);
  const DataFolder data = findDataFiles(dir.path().string());

  // What video memory holds at tick 400 of a catch-up to tick 800: the mode set's black, as
  // no frame was copied into it; a screenshot taken then is still the frame a whole run shows.
  const auto memoryAt400 = [&](SessionOutputs outputs) {
    TickWatchingHost live;
    hosts::CatchUpHost catchUp(live, walk(), 800);
    std::vector<uint8_t> memory;
    SessionOptions options;
    options.data = data;
    options.lastFrame = 100;  // tick 400
    options.unseenBefore = 800;
    options.outputs = std::move(outputs);
    std::ostringstream out, err;
    Session session(catchUp, options, out, err);
    while (session.stepFrame()) {
    }
    EXPECT_EQ(session.result().code, 0) << err.str();
    // The program's exit set text mode, which keeps video memory.
    const uint8_t* m = session.machine()->vga().memory();
    return std::vector<uint8_t>(m, m + platform::Vga::frameBytes);
  };
  const std::vector<uint8_t> unseen = memoryAt400({});
  EXPECT_TRUE(std::all_of(unseen.begin(), unseen.end(), [](uint8_t b) { return b == 0; }));

  SessionOutputs shot;
  const fs::path png = dir.path() / "100.png";
  shot.requests.push_back({.row = findOutput("--screenshot"), .path = png.string(), .frame = 100});
  const std::vector<uint8_t> seen = memoryAt400(shot);
  EXPECT_TRUE(fs::exists(png));
  TickWatchingHost host(walk());
  SessionOptions options;
  options.data = data;
  options.lastFrame = 100;
  std::ostringstream out, err;
  Session whole(host, options, out, err);
  while (whole.stepFrame()) {
  }
  const uint8_t* m = whole.machine()->vga().memory();
  EXPECT_EQ(seen, std::vector<uint8_t>(m, m + platform::Vga::frameBytes));
  EXPECT_NE(seen, unseen);
}

}  // namespace
}  // namespace app
