// The hosts by name: every row found under its own name, and the headless one made as a
// replay without --frames needs it.
#include "app/host_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "hosts/common/input/quit_signals.h"
#include "platform/host.h"

namespace app {
namespace {

TEST(HostTable, EveryRowIsFoundByItsOwnNameAndNoOtherNameFindsOne) {
  std::set<std::string> names;
  for (const HostRow& row : hostTable()) {
    SCOPED_TRACE(row.name);
    EXPECT_TRUE(names.insert(row.name).second) << "two rows share the name";
    EXPECT_EQ(findHost(row.name), &row);
    EXPECT_NE(row.make, nullptr);
  }
  EXPECT_TRUE(names.count("headless"));
  EXPECT_TRUE(names.count("window"));
  for (const char* name : {"", "Headless", "headless ", "sdl"}) EXPECT_EQ(findHost(name), nullptr);
}

// A replay without --frames presses Escape replayEndSeconds after its last event, and not a
// tick before; with --frames the replay runs to that frame instead.
TEST(HostTable, TheHeadlessHostEndsAReplayAWhileAfterItsLastEvent) {
  const hosts::QuitSignals quit;
  const uint32_t endTick = 250 + replayEndSeconds * 100;
  const auto escapeAt = [&](const CommandLine& cl, uint32_t tick) {
    hosts::Recording replay;
    replay.events.push_back({.tick = 250, .kind = platform::InputEvent::Kind::key, .byte = 0x1E});
    const std::unique_ptr<platform::Host> host =
        findHost("headless")->make({.commandLine = cl, .replay = replay, .quitSignals = quit});
    std::vector<platform::InputEvent> events;
    for (uint32_t t = 0; t <= tick; ++t) {
      events.clear();
      host->collectInput(t, events);
    }
    for (const platform::InputEvent& e : events)
      if (e.kind == platform::InputEvent::Kind::key && e.byte == 0x01) return true;
    return false;
  };
  const CommandLine untilItEnds;
  EXPECT_FALSE(escapeAt(untilItEnds, endTick - 1));
  EXPECT_TRUE(escapeAt(untilItEnds, endTick));
  CommandLine toAFrame;
  toAFrame.lastFrame = 10;
  EXPECT_FALSE(escapeAt(toAFrame, endTick));
}

}  // namespace
}  // namespace app
