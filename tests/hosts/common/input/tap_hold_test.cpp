// The tap rule: which key bytes of a tick reach the machine then, and which wait, on the
// schedule of the game's frame loop.
#include "hosts/common/input/tap_hold.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

namespace hosts {
namespace {

using platform::InputEvent;

constexpr int stick = 0x100;  // a stick event among the key bytes of a case

// The key bytes of each tick, by tick number as in a recording; ticks without any are left out.
using Ticks = std::map<uint32_t, std::vector<int>>;

InputEvent event(int code) {
  if (code == stick) return {.kind = InputEvent::Kind::stick, .x = 10, .y = 20};
  return {.kind = InputEvent::Kind::key, .byte = static_cast<uint8_t>(code)};
}

int code(const InputEvent& e) {
  return e.kind == InputEvent::Kind::key ? e.byte : stick;
}

// Passes `in` through the rule as the game's run does: the machine takes the input of ticks 0
// and 1 at power-on, before the first frame; after frame n is presented the program waits
// for ticks 4n - 3 to 4n (frame 1: 2 to 4), and the machine takes each tick's input just
// before the tick's timer interrupt. Frame n tests Escape after tick 4n, and frame n + 1's
// actors read the keys before tick 4n + 1's input.
Ticks run(const Ticks& in) {
  TapHold taps;
  Ticks out;
  const uint32_t last = in.empty() ? 0 : in.rbegin()->first + 16;
  uint32_t presented = 0;
  for (uint32_t tick = 0; tick <= last; ++tick) {
    for (; tick >= 2 && presented < (tick + 3) / 4; ++presented) taps.framePresented();
    // Events already collected before the host's stay as they are.
    std::vector<InputEvent> events = {event(stick)};
    if (const auto it = in.find(tick); it != in.end()) {
      for (int b : it->second) events.push_back(event(b));
    }
    taps.pass(events, 1);
    EXPECT_EQ(code(events.at(0)), stick);
    std::vector<int> codes;
    for (std::size_t i = 1; i < events.size(); ++i) codes.push_back(code(events[i]));
    if (!codes.empty()) out[tick] = codes;
  }
  EXPECT_EQ(taps.held(), 0u);
  return out;
}

TEST(TapHold, AReleaseWaitsUntilTheFrameAfterItsPressHasBeenPresented) {
  const struct {
    const char* name;
    Ticks in;
    Ticks out;
  } cases[] = {
      // Frame 4's wait ends with tick 16: its Escape test and frame 5's actors see the key.
      {"a tap on the last tick of a frame's wait",
       {{16, {0x01, 0x81}}},
       {{16, {0x01}}, {17, {0x81}}}},
      // Ticks 17 to 20 are frame 5's wait: the release waits for frame 6.
      {"a tap on the first tick of a wait", {{17, {0x01, 0x81}}}, {{17, {0x01}}, {21, {0x81}}}},
      {"a tap on the second tick of a wait", {{18, {0x01, 0x81}}}, {{18, {0x01}}, {21, {0x81}}}},
      {"a tap on the third tick of a wait", {{19, {0x01, 0x81}}}, {{19, {0x01}}, {21, {0x81}}}},
      {"a tap on the last tick of the next wait",
       {{20, {0x01, 0x81}}},
       {{20, {0x01}}, {21, {0x81}}}},
      {"a press and its release a tick apart in one wait",
       {{17, {0x01}}, {18, {0x81}}},
       {{17, {0x01}}, {21, {0x81}}}},
      {"a press and its release two ticks apart across a frame",
       {{20, {0x01}}, {22, {0x81}}},
       {{20, {0x01}}, {22, {0x81}}}},
      {"a press held over many frames",
       {{17, {0x4D}}, {400, {0xCD}}},
       {{17, {0x4D}}, {400, {0xCD}}}},
      {"a held key's repeated presses do not hold its release",
       {{17, {0x4D}}, {60, {0x4D}}, {61, {0x4D, 0xCD}}},
       {{17, {0x4D}}, {60, {0x4D}}, {61, {0x4D, 0xCD}}}},
      {"a press before the first frame waits for frame 2",
       {{0, {0x01, 0x81}}},
       {{0, {0x01}}, {5, {0x81}}}},
      {"a press on the first tick waits for frame 2 too",
       {{1, {0x01}}, {2, {0x81}}},
       {{1, {0x01}}, {5, {0x81}}}},
      {"an extended key's tap, with its prefix",
       {{18, {0xE0, 0x4D, 0xE0, 0xCD}}},
       {{18, {0xE0, 0x4D}}, {21, {0xE0, 0xCD}}}},
      {"a base key is not its extended key",
       {{18, {0xE0, 0x4D, 0xCD}}},
       {{18, {0xE0, 0x4D, 0xCD}}}},
      {"a prefix whose key byte comes a tick later",
       {{18, {0xE0}}, {19, {0x4D}}, {20, {0xE0, 0xCD}}},
       {{18, {0xE0}}, {19, {0x4D}}, {21, {0xE0, 0xCD}}}},
      {"a held release whose prefix went a tick before",
       {{17, {0xE0, 0x4D}}, {18, {0xE0}}, {19, {0xCD}}},
       {{17, {0xE0, 0x4D}}, {18, {0xE0}}, {21, {0xCD}}}},
      {"the pause key's sequence",
       {{18, {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}}},
       {{18, {0xE1, 0x1D, 0x45}}, {21, {0xE1, 0x9D, 0xC5}}}},
      {"two taps in a row: the second press waits behind the first release",
       {{18, {0x01, 0x81, 0x01, 0x81}}},
       {{18, {0x01}}, {21, {0x81, 0x01}}, {25, {0x81}}}},
      {"two keys tapped in one tick",
       {{18, {0x1E, 0x9E, 0x30, 0xB0}}},
       {{18, {0x1E}}, {21, {0x9E, 0x30}}, {25, {0xB0}}}},
      {"what follows a held release keeps its order behind it",
       {{18, {0x01, 0x81}}, {19, {0x1E}}, {22, {0x9E}}},
       {{18, {0x01}}, {21, {0x81, 0x1E}}, {25, {0x9E}}}},
      {"the release of a key pressed in the wait before passes",
       {{16, {0x1E}}, {17, {0x01, 0x9E, 0x81}}},
       {{16, {0x1E}}, {17, {0x01, 0x9E}}, {21, {0x81}}}},
      {"a release of a key never pressed passes", {{18, {0x81}}}, {{18, {0x81}}}},
      {"a stick passes the held keys",
       {{18, {0x01, 0x81, stick}}},
       {{18, {0x01, stick}}, {21, {0x81}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Ticks out = run(c.in);
    EXPECT_EQ(out, c.out);
    // What reached the machine, recorded and replayed, reaches it again unchanged.
    EXPECT_EQ(run(out), out);
  }
}

// Frames, not ticks, decide: a frame that takes longer holds the release longer.
TEST(TapHold, TheReleaseWaitsForAPresentedFrameHoweverManyTicksPass) {
  TapHold taps;
  taps.framePresented();
  std::vector<InputEvent> events = {event(0x01), event(0x81)};
  taps.pass(events, 0);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].byte, 0x01);
  for (int tick = 0; tick < 10; ++tick) {
    events.clear();
    taps.pass(events, 0);
    EXPECT_TRUE(events.empty());
  }
  EXPECT_EQ(taps.held(), 1u);
  taps.framePresented();
  taps.pass(events, 0);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].byte, 0x81);
}

}  // namespace
}  // namespace hosts
