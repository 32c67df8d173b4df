// What a host passes on of a stick read every tick: each change once, and both at the start.
#include "hosts/common/input/stick_feed.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/game_port.h"

namespace hosts {
namespace {

using platform::InputEvent;

// One tick's reading: the position and the two buttons.
struct Reading {
  uint16_t x, y;
  bool button1, button2;
};

// What the feed passes on for one tick, in a recording's words.
std::string passed(StickFeed& feed, const Reading& r) {
  std::vector<InputEvent> events;
  feed.collect({.kind = InputEvent::Kind::stick, .x = r.x, .y = r.y},
               {.kind = InputEvent::Kind::buttons, .button1 = r.button1, .button2 = r.button2},
               events);
  std::string text;
  for (const InputEvent& e : events) {
    if (!text.empty()) text += ", ";
    if (e.kind == InputEvent::Kind::stick)
      text += "stick " + std::to_string(e.x) + " " + std::to_string(e.y);
    else if (e.kind == InputEvent::Kind::buttons)
      text += "buttons " + std::to_string(e.button1) + " " + std::to_string(e.button2);
    else
      text += "key";
  }
  return text;
}

TEST(StickFeed, PassesOnEachChangeOnceAndBothAtTheStart) {
  constexpr uint16_t c = 1000;
  constexpr uint16_t none = platform::GamePort::noSignal;
  static_assert(none == 65535);
  struct Tick {
    Reading reading;
    const char* passed;
  };
  const Tick ticks[] = {
      {{c, c, false, false}, "stick 1000 1000, buttons 0 0"},  // the start, even at rest
      {{c, c, false, false}, ""},
      {{c + 1, c, false, false}, "stick 1001 1000"},
      {{c + 1, c + 7, false, false}, "stick 1001 1007"},  // y alone
      {{c + 1, c + 7, true, false}, "buttons 1 0"},
      {{c + 1, c + 7, true, true}, "buttons 1 1"},  // button 2 alone
      {{c + 1, c + 7, false, true}, "buttons 0 1"},
      {{c, c, false, false}, "stick 1000 1000, buttons 0 0"},  // both in one tick
      {{none, none, false, false}, "stick 65535 65535"},       // pulled out
      {{none, none, false, false}, ""},
  };
  StickFeed feed;
  for (std::size_t i = 0; i < std::size(ticks); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(passed(feed, ticks[i].reading), ticks[i].passed);
  }
}

}  // namespace
}  // namespace hosts
