// The input recording format.
#include "hosts/common/input/recording.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/test_level.h"

namespace hosts {
namespace {

// Feeds the text to the parser through a string stream. The name given here is what error messages
// begin with, so the expected "rec.txt:N:" texts further down depend on it.
Recording parse(const std::string& text) {
  std::istringstream in(text);
  return parseRecording(in, "rec.txt");
}

TEST(InputRecording, ReadsKeyEventsInHexAndDecimal) {
  // The blank line and the # line yield no event, which leaves three. Two events may share tick
  // 60, as ticks may repeat but not go back.
  const Recording r = parse("tarnbel-input 1\n0 key 0x48\n\n# held\n60 key 0xC8\n60 key 77\n");
  ASSERT_EQ(r.events.size(), 3u);
  EXPECT_EQ(r.events[0], (InputEvent{0, InputEvent::Kind::key, 0x48}));
  EXPECT_EQ(r.events[1], (InputEvent{60, InputEvent::Kind::key, 0xC8}));
  EXPECT_EQ(r.events[2].byte, 77);
}

TEST(InputRecording, ReadsTheJoystickLineAndItsEvents) {
  const Recording r = parse(
      "tarnbel-input 1\njoystick present\n0 stick 1000 1000\n0 buttons 0 0\n"
      "7 stick 0 65535\n9 buttons 1 0\n9 key 0x01\n");
  EXPECT_TRUE(r.joystickPresent);
  // An event that names no button matches "0 buttons 0 0", since both buttons are false by
  // default. 65535 is the largest position accepted.
  const std::vector<InputEvent> expected = {
      {.tick = 0, .kind = InputEvent::Kind::stick, .x = 1000, .y = 1000},
      {.tick = 0, .kind = InputEvent::Kind::buttons},
      {.tick = 7, .kind = InputEvent::Kind::stick, .x = 0, .y = 65535},
      {.tick = 9, .kind = InputEvent::Kind::buttons, .button1 = true},
      {.tick = 9, .kind = InputEvent::Kind::key, .byte = 0x01},
  };
  EXPECT_EQ(r.events, expected);
  EXPECT_FALSE(parse("tarnbel-input 1\n0 key 0x01\n").joystickPresent);
}

TEST(InputRecording, ReadsTheStartLine) {
  const Recording r = parse("tarnbel-input 1\njoystick present\nstart 29,3\n0 key 0x48\n");
  // ASSERT ends the test here if there is no start cell, because the next check dereferences it.
  ASSERT_TRUE(r.start);
  EXPECT_EQ(*r.start, (hosts::StartCell{29, 3}));
  EXPECT_EQ(r.events.size(), 1u);
  EXPECT_FALSE(parse("tarnbel-input 1\n0 key 0x01\n").start);
  EXPECT_EQ(hosts::startLine({259, 219}), "start 259,219");
}

TEST(InputRecording, MalformedLinesNameTheFileAndLine) {
  struct Case {
    const char* text;
    const char* where;
  };
  const Case cases[] = {
      {"", "rec.txt:1:"},
      {"tarnbel-input 2\n", "rec.txt:1:"},
      {"tarnbel-input 1\n5 key 0x100\n", "rec.txt:2:"},
      {"tarnbel-input 1\n5 key\n", "rec.txt:2:"},
      {"tarnbel-input 1\n5 jump 0x01\n", "rec.txt:2:"},
      {"tarnbel-input 1\nx key 0x01\n", "rec.txt:2:"},
      {"tarnbel-input 1\n9 key 0x01\n8 key 0x81\n", "rec.txt:3:"},
      {"tarnbel-input 1\n-1 key 0x01\n", "rec.txt:2:"},
      {"tarnbel-input 1\n0 stick 5 5\n", "rec.txt:2:"},  // no stick attached
      {"tarnbel-input 1\n0 key 0x01\njoystick present\n", "rec.txt:3:"},
      {"tarnbel-input 1\njoystick present\njoystick present\n", "rec.txt:3:"},
      {"tarnbel-input 1\njoystick present\n0 stick 5\n", "rec.txt:3:"},
      {"tarnbel-input 1\njoystick present\n0 stick 5 65536\n", "rec.txt:3:"},
      {"tarnbel-input 1\njoystick present\n0 buttons 0 2\n", "rec.txt:3:"},
      {"tarnbel-input 1\njoystick absent\n", "rec.txt:2:"},
      {"tarnbel-input 1\nstart 3\n", "rec.txt:2:"},
      {"tarnbel-input 1\nstart 3,x\n", "rec.txt:2:"},
      {"tarnbel-input 1\nstart 3,65536\n", "rec.txt:2:"},
      {"tarnbel-input 1\nstart -1,2\n", "rec.txt:2:"},
      {"tarnbel-input 1\nstart 1,2 3\n", "rec.txt:2:"},
      {"tarnbel-input 1\nstart 1,2\nstart 1,2\n", "rec.txt:3:"},
      {"tarnbel-input 1\n0 key 0x01\nstart 1,2\n", "rec.txt:3:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      parse(c.text);
      // Reached only when parse returns without throwing. It records the failure and lets the
      // remaining cases run.
      ADD_FAILURE() << "accepted";
    } catch (const RecordingError& e) {
      // rfind with position 0 can match only at the very start, so a result of 0 means the message
      // begins with the expected file and line.
      EXPECT_EQ(std::string(e.what()).rfind(c.where, 0), 0u) << e.what();
    }
  }
}

TEST(InputRecording, WhatIsNoRecordingIsRefusedCheaplyAndShownSafely) {
  const std::string longComment = "tarnbel-input 1\n# " + std::string(5000, 'x') + "\n";
  try {
    parse(longComment);
    ADD_FAILURE() << "accepted a 5000-character line";
  } catch (const RecordingError& e) {
    EXPECT_EQ(std::string(e.what()), "rec.txt:2: line longer than 4096 characters");
  }
  try {
    parse("tarnbel-input 1\n\xFF\xFE\x1B[2J key 0x01\n");
    ADD_FAILURE() << "accepted raw bytes";
  } catch (const RecordingError& e) {
    // The message quotes only the first word, up to the space, with each unprintable byte spelled
    // out as text: byte 0x1B becomes the four characters \x1B.
    EXPECT_EQ(std::string(e.what()),
              "rec.txt:2: expected a tick number, found \"\\xFF\\xFE\\x1B[2J\"");
  }
  testing_support::TempDir dir;
  try {
    loadRecording(dir.path().string());
    ADD_FAILURE() << "read a folder";
  } catch (const RecordingError& e) {
    EXPECT_NE(std::string(e.what()).find("is a folder, not a recording"), std::string::npos);
  }
}

TEST(InputRecording, FormattedEventsReadBack) {
  struct Case {
    InputEvent event;
    const char* line;
  };
  const Case cases[] = {
      {{1234, InputEvent::Kind::key, 0xE0}, "1234 key 0xE0"},
      {{.tick = 5, .kind = InputEvent::Kind::stick, .x = 65535, .y = 0}, "5 stick 65535 0"},
      {{.tick = 6, .kind = InputEvent::Kind::buttons, .button2 = true}, "6 buttons 0 1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(formatEvent(c.event), c.line);
    // The joystick line goes before every case because a stick event is refused without it; the
    // key event reads back the same with it.
    const std::string text = std::string(recordingHeader) + "\n" + joystickPresentLine + "\n" +
                             formatEvent(c.event) + "\n";
    EXPECT_EQ(parse(text).events.at(0), c.event);
  }
}

TEST(InputTimeline, HandsOutEventsUpToEachTick) {
  Recording r;
  r.events = {
      {0, InputEvent::Kind::key, 1}, {2, InputEvent::Kind::key, 2}, {2, InputEvent::Kind::key, 3}};
  InputTimeline t(r);
  // Never cleared between calls, so the sizes below are running totals: tick 0's event at first,
  // nothing new when tick 1 is asked for again, then both events of tick 2 when the call skips
  // ahead to 5.
  std::vector<InputEvent> got;
  t.take(1, got);
  EXPECT_EQ(got.size(), 1u);
  t.take(1, got);
  EXPECT_EQ(got.size(), 1u);
  t.take(5, got);
  EXPECT_EQ(got.size(), 3u);
}

}  // namespace
}  // namespace hosts
