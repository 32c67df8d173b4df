// The input recording format.
#include "platform/input_recording.h"

#include <gtest/gtest.h>

#include <sstream>

namespace platform {
namespace {

// Parses recordings from strings, checks the events or the error that result, and hands events out
// by tick through a timeline. The name rec.txt is only a label for error messages; no file is
// opened. Events must keep their order, since the timeline gives them out tick by tick.
Recording parse(const std::string& text) {
  std::istringstream in(text);
  return parseRecording(in, "rec.txt");
}

TEST(InputRecording, ReadsKeyEventsInHexAndDecimal) {
  const Recording r = parse("tarnbel-input 1\n0 key 0x48\n\n# held\n60 key 0xC8\n60 key 77\n");
  ASSERT_EQ(r.events.size(), 3u);
  EXPECT_EQ(r.events[0], (InputEvent{0, InputEvent::Kind::key, 0x48}));
  EXPECT_EQ(r.events[1], (InputEvent{60, InputEvent::Kind::key, 0xC8}));
  EXPECT_EQ(r.events[2].byte, 77);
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      parse(c.text);
      ADD_FAILURE() << "accepted";
    } catch (const RecordingError& e) {
      // Searching backwards from position 0 can match only there, so this tests that the message
      // starts with the location.
      EXPECT_EQ(std::string(e.what()).rfind(c.where, 0), 0u) << e.what();
    }
  }
}

TEST(InputRecording, FormattedEventsReadBack) {
  const InputEvent e{1234, InputEvent::Kind::key, 0xE0};
  EXPECT_EQ(formatEvent(e), "1234 key 0xE0");
  EXPECT_EQ(parse(std::string(recordingHeader) + "\n" + formatEvent(e) + "\n").events.at(0), e);
}

TEST(InputTimeline, HandsOutEventsUpToEachTick) {
  Recording r;
  r.events = {
      {0, InputEvent::Kind::key, 1}, {2, InputEvent::Kind::key, 2}, {2, InputEvent::Kind::key, 3}};
  InputTimeline t(r);
  std::vector<InputEvent> got;
  t.take(1, got);
  EXPECT_EQ(got.size(), 1u);
  t.take(1, got);
  EXPECT_EQ(got.size(), 1u);
  // Earlier events are not handed out again: got holds the one from tick 0, and both events of
  // tick 2 are appended, making 3.
  t.take(5, got);
  EXPECT_EQ(got.size(), 3u);
}

}  // namespace
}  // namespace platform
