// What a host passes on of the keys: set-1 bytes for each change, no release of a key never
// seen pressed, every held key let go with the focus, and Escape once for a request to end.
#include "hosts/common/input/key_feed.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/common/input/set_one_keys.h"

namespace hosts {
namespace {

// One step a host takes between two ticks.
struct Step {
  enum class Kind { press, release, focusLost, quit } kind;
  const char* key = "";  // the browser's name of the key, for a press or release
};

// The bytes the machine gets at the next tick, as hexadecimal.
std::string collected(KeyFeed& feed) {
  std::vector<platform::InputEvent> events;
  feed.collectKeys(events);
  feed.collectQuit(events);
  std::string text;
  for (const platform::InputEvent& e : events) {
    char b[4];
    std::snprintf(b, sizeof b, "%02X ", e.byte);
    text += b;
  }
  return text;
}

TEST(KeyFeed, PassesOnChangesGuardsReleasesAndQuitsOnce) {
  using K = Step::Kind;
  struct Tick {
    std::vector<Step> steps;
    const char* bytes;
  };
  const Tick ticks[] = {
      {{{K::release, "KeyA"}}, ""},                          // held when the focus came
      {{{K::press, "KeyA"}, {K::press, "KeyA"}}, "1E 1E "},  // a repeat makes again
      {{{K::press, "ArrowUp"}}, "E0 48 "},
      {{{K::release, "KeyA"}, {K::release, "KeyA"}}, "9E "},        // released once
      {{{K::press, "ShiftLeft"}, {K::focusLost}}, "2A AA E0 C8 "},  // Up and Shift let go
      {{{K::focusLost}}, ""},
      {{{K::release, "ArrowUp"}}, ""},              // already let go
      {{{K::press, "KeyQ"}, {K::quit}}, "10 01 "},  // the keys, then Escape
      {{{K::quit}}, ""},                            // once
      {{{K::press, "Escape"}}, "01 "},              // a key like any other after it
  };
  KeyFeed feed;
  for (std::size_t i = 0; i < std::size(ticks); ++i) {
    SCOPED_TRACE(i);
    for (const Step& s : ticks[i].steps) {
      switch (s.kind) {
        case K::press:
          feed.keyChanged(keyIndexOfWebCode(s.key), true);
          break;
        case K::release:
          feed.keyChanged(keyIndexOfWebCode(s.key), false);
          break;
        case K::focusLost:
          feed.releaseHeldKeys();
          break;
        case K::quit:
          feed.requestQuit();
          break;
      }
    }
    EXPECT_EQ(collected(feed), ticks[i].bytes);
  }
}

TEST(KeyFeed, AKeyWithoutASetOneCodeSendsNothing) {
  KeyFeed feed;
  feed.keyChanged(keyCount(), true);
  feed.keyChanged(keyCount() + 7, false);
  feed.releaseHeldKeys();
  EXPECT_EQ(collected(feed), "");
}

}  // namespace
}  // namespace hosts
