// The tap rule: which key bytes of a tick reach the machine then, and which wait a tick.
#include "hosts/common/input/tap_hold.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace hosts {
namespace {

using platform::InputEvent;

constexpr int stick = 0x100;  // a stick event among the key bytes of a case

using Ticks = std::vector<std::vector<int>>;

InputEvent event(int code) {
  if (code == stick) return {.kind = InputEvent::Kind::stick, .x = 10, .y = 20};
  return {.kind = InputEvent::Kind::key, .byte = static_cast<uint8_t>(code)};
}

int code(const InputEvent& e) {
  return e.kind == InputEvent::Kind::key ? e.byte : stick;
}

TEST(TapHold, AReleaseInItsPressesTickWaitsForTheNext) {
  const struct {
    const char* name;
    Ticks in;
    Ticks out;
  } cases[] = {
      {"a tap", {{0x01, 0x81}, {}}, {{0x01}, {0x81}}},
      {"a press and its release in two ticks", {{0x01}, {0x81}}, {{0x01}, {0x81}}},
      {"an extended key's tap, with its prefix",
       {{0xE0, 0x4D, 0xE0, 0xCD}, {}},
       {{0xE0, 0x4D}, {0xE0, 0xCD}}},
      {"the release of a key pressed a tick before",
       {{0x1E}, {0x01, 0x9E, 0x81}, {}},
       {{0x1E}, {0x01, 0x9E}, {0x81}}},
      {"what follows a held release waits in order",
       {{0x01, 0x81, 0x1E, 0x9E}, {}, {}},
       {{0x01}, {0x81, 0x1E}, {0x9E}}},
      {"a double tap", {{0x01, 0x81, 0x01, 0x81}, {}, {}}, {{0x01}, {0x81, 0x01}, {0x81}}},
      {"held bytes come before the next tick's", {{0x01, 0x81}, {0x1E}}, {{0x01}, {0x81, 0x1E}}},
      {"a stick passes the held keys", {{0x01, 0x81, stick}, {}}, {{0x01, stick}, {0x81}}},
      {"a base key is not its extended key", {{0xE0, 0x4D, 0xCD}}, {{0xE0, 0x4D, 0xCD}}},
      {"the pause key's sequence",
       {{0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}, {}},
       {{0xE1, 0x1D, 0x45}, {0xE1, 0x9D, 0xC5}}},
      {"a prefix whose key comes a tick later", {{0xE0}, {0x4D}}, {{0xE0}, {0x4D}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TapHold taps;
    Ticks out;
    for (const std::vector<int>& tick : c.in) {
      // Events already collected before the host's stay as they are.
      std::vector<InputEvent> events = {event(stick)};
      for (int b : tick) events.push_back(event(b));
      taps.pass(events, 1);
      ASSERT_FALSE(events.empty());
      EXPECT_EQ(code(events[0]), stick);
      std::vector<int> codes;
      for (std::size_t i = 1; i < events.size(); ++i) codes.push_back(code(events[i]));
      out.push_back(codes);
    }
    EXPECT_EQ(out, c.out);
    EXPECT_EQ(taps.held(), 0u);
  }
}

}  // namespace
}  // namespace hosts
