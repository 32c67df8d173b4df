// Reading and writing input recordings.
#include "hosts/common/recording.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace hosts {
namespace {

// Turns recordings between text and input events, and hands events out by tick. parseRecording
// checks the header, then splits each line into words and builds one event from it, throwing
// RecordingError with the name and line number at the first mistake. formatEvent writes an event
// in the same line form. InputTimeline::take relies on the tick order that the parser enforces.
std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

// Accepts decimal or 0x hexadecimal, so "0x1F" gives 31. The whole text must be digits: a sign, a
// trailing letter as in "12a", or a bare "0x" fails, as does a value above `max`.
bool parseNumber(const std::string& text, uint64_t max, uint64_t& value) {
  int base = 10;
  std::string_view digits = text;
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    base = 16;
    digits.remove_prefix(2);
  }
  if (digits.empty()) return false;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  return ec == std::errc() && end == digits.data() + digits.size() && value <= max;
}

}  // namespace

Recording parseRecording(std::istream& in, const std::string& name) {
  Recording recording;
  std::string line;
  int lineNumber = 0;
  auto fail = [&](const std::string& what) {
    throw RecordingError(name + ":" + std::to_string(lineNumber) + ": " + what);
  };
  if (!std::getline(in, line)) {
    lineNumber = 1;
    fail(std::string("empty file; the first line must be \"") + recordingHeader + "\"");
  }
  ++lineNumber;
  // A file with CRLF line ends keeps its '\r' here. Later lines need no such step, since words()
  // treats it as white space.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line != recordingHeader)
    fail(std::string("the first line must be \"") + recordingHeader + "\"");
  uint32_t lastTick = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    // A comment runs from '#' to the end of the line; a line left without words is skipped.
    if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    const auto w = words(line);
    if (w.empty()) continue;
    if (w.size() == 2 && w[0] + " " + w[1] == joystickPresentLine) {
      if (!recording.events.empty() || recording.joystickPresent) {
        fail(std::string("\"") + joystickPresentLine + "\" must come once, before the events");
      }
      recording.joystickPresent = true;
      continue;
    }
    uint64_t tick = 0;
    if (!parseNumber(w[0], UINT32_MAX, tick))
      fail("expected a tick number, found \"" + w[0] + "\"");
    // Equal ticks are allowed, and their events keep the order of the file.
    if (tick < lastTick) fail("tick " + w[0] + " comes before tick " + std::to_string(lastTick));
    if (w.size() < 2) fail("expected an event after the tick");
    InputEvent event;
    event.tick = static_cast<uint32_t>(tick);
    if (w[1] == "key") {
      uint64_t byte = 0;
      if (w.size() != 3 || !parseNumber(w[2], 0xFF, byte))
        fail("expected \"TICK key BYTE\" with BYTE from 0x00 to 0xFF");
      event.kind = InputEvent::Kind::key;
      event.byte = static_cast<uint8_t>(byte);
    } else if (w[1] == "stick" || w[1] == "buttons") {
      const bool stick = w[1] == "stick";
      // The limit of 1 rejects other button values here, so the a == 1 tests below lose nothing.
      const uint64_t max = stick ? 0xFFFF : 1;
      uint64_t a = 0, b = 0;
      if (w.size() != 4 || !parseNumber(w[2], max, a) || !parseNumber(w[3], max, b)) {
        fail(stick ? "expected \"TICK stick X Y\" with X and Y from 0 to 65535"
                   : "expected \"TICK buttons B1 B2\" with each 0 (released) or 1 (pressed)");
      }
      if (!recording.joystickPresent)
        fail(std::string("a joystick event needs the line \"") + joystickPresentLine +
             "\" before the events");
      if (stick) {
        event.kind = InputEvent::Kind::stick;
        event.x = static_cast<uint16_t>(a);
        event.y = static_cast<uint16_t>(b);
      } else {
        event.kind = InputEvent::Kind::buttons;
        event.button1 = a == 1;
        event.button2 = b == 1;
      }
    } else {
      fail("unknown event \"" + w[1] + "\"");
    }
    lastTick = event.tick;
    recording.events.push_back(event);
  }
  return recording;
}

Recording loadRecording(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw RecordingError(path + ": cannot open the recording");
  return parseRecording(in, path);
}

std::string formatEvent(const InputEvent& event) {
  // The longest line, a stick event with a ten-digit tick and two five-digit positions, takes 28
  // characters.
  char text[64];
  switch (event.kind) {
    case InputEvent::Kind::key:
      std::snprintf(text, sizeof text, "%u key 0x%02X", event.tick, event.byte);
      break;
    case InputEvent::Kind::stick:
      std::snprintf(text, sizeof text, "%u stick %u %u", event.tick, event.x, event.y);
      break;
    case InputEvent::Kind::buttons:
      std::snprintf(text, sizeof text, "%u buttons %d %d", event.tick, event.button1 ? 1 : 0,
                    event.button2 ? 1 : 0);
      break;
  }
  return text;
}

// Appends the events due up to `tick`, including those of ticks that were passed over. next_ moves
// on with each, so none is given twice: with events at 5, 5 and 9, take(7) appends the first two
// and leaves the third.
void InputTimeline::take(uint32_t tick, std::vector<InputEvent>& events) {
  while (next_ < recording_.events.size() && recording_.events[next_].tick <= tick) {
    events.push_back(recording_.events[next_++]);
  }
}

}  // namespace hosts
