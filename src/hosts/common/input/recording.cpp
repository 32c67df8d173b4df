// Reading and writing input recordings.
#include "hosts/common/input/recording.h"

#include "files/names.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace hosts {
namespace {

// Turns recording text into a Recording and single events back into text. loadRecording vets the
// path and opens the file; parseRecording then reads it line by line through readLine, drops
// comments, splits the rest into words and takes each line as the header, a line before the
// events, or an event. The first fault throws RecordingError, so a Recording comes back only when
// the whole input was accepted. Its ticks never decrease, and InputTimeline::take relies on that
// to hand events out with one forward index.
std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

// Takes decimal, or hex after 0x, and only when the digits fill the whole text: "0x1F" gives 31,
// while "12a", "-1" and a number past 64 bits give false. `value` may have been written even when
// the result is false, as for "300" with a `max` of 255.
bool parseNumber(const std::string& text, uint64_t max, uint64_t& value) {
  int base = 10;
  std::string_view digits = text;
  // A bare "0x" is too short for this branch; read as decimal it stops at the x and is refused.
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    base = 16;
    digits.remove_prefix(2);
  }
  if (digits.empty()) return false;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  return ec == std::errc() && end == digits.data() + digits.size() && value <= max;
}

// A word of the file as it may be shown in a message: printable ASCII as it is, anything else
// as \xNN, and long words cut short, so that no raw bytes reach the terminal.
std::string shown(const std::string& word) {
  std::string out;
  for (std::size_t i = 0; i < word.size() && i < 40; ++i) {
    const unsigned char c = static_cast<unsigned char>(word[i]);
    if (c >= 0x20 && c < 0x7F) {
      out.push_back(static_cast<char>(c));
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  if (word.size() > 40) out += "...";
  return out;
}

// The longest line a recording may hold: far more than any event with a comment needs, and
// a limit on what a file that is no recording can cost.
constexpr std::size_t maxLineLength = 4096;

// The next line without its end; false at the end of the input. A longer line than
// maxLineLength is not read on.
bool readLine(std::istream& in, std::string& line, bool& tooLong) {
  line.clear();
  tooLong = false;
  std::istream::int_type c;
  bool any = false;
  while ((c = in.get()) != std::istream::traits_type::eof()) {
    any = true;
    if (c == '\n') return true;
    // Tested before the character is stored, so a line of exactly 4096 characters passes and one
    // more sets `tooLong`.
    if (line.size() == maxLineLength) {
      tooLong = true;
      return true;
    }
    line.push_back(static_cast<char>(c));
  }
  // A last line without a line end still counts; only an end of input with nothing before it gives
  // false.
  return any;
}

}  // namespace

// Splits at the first comma: "3,4" gives column 3 and row 4, while "3,4,5" fails because "4,5" is
// not one number. Hex, signs, spaces and an empty half are refused too.
std::optional<StartCell> parseStartCell(const std::string& text) {
  const auto comma = text.find(',');
  if (comma == std::string::npos) return std::nullopt;
  uint64_t col = 0, row = 0;
  auto decimal = [](std::string_view digits, uint64_t& value) {
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return !digits.empty() && ec == std::errc() && end == digits.data() + digits.size() &&
           value <= UINT16_MAX;
  };
  const std::string_view all = text;
  if (!decimal(all.substr(0, comma), col) || !decimal(all.substr(comma + 1), row))
    return std::nullopt;
  return StartCell{static_cast<uint16_t>(col), static_cast<uint16_t>(row)};
}

std::string startLine(const StartCell& cell) {
  return std::string(startWord) + " " + std::to_string(cell.col) + "," + std::to_string(cell.row);
}

Recording parseRecording(std::istream& in, const std::string& name) {
  Recording recording;
  std::string line;
  int lineNumber = 0;
  // Always throws, and the checks below rely on it: they have no return of their own, and w[1] is
  // read only because a missing word has already ended the parse.
  auto fail = [&](const std::string& what) {
    throw RecordingError(name + ":" + std::to_string(lineNumber) + ": " + what);
  };
  bool tooLong = false;
  auto next = [&] {
    const bool more = readLine(in, line, tooLong);
    // Counted before the length test, so that the message names the line that is too long.
    if (more) ++lineNumber;
    if (tooLong) fail("line longer than " + std::to_string(maxLineLength) + " characters");
    return more;
  };
  if (!next()) {
    lineNumber = 1;
    fail(std::string("empty file; the first line must be \"") + recordingHeader + "\"");
  }
  // The header is compared whole, so a CRLF line end would fail without this. On later lines the
  // \r falls away as white space in words().
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line != recordingHeader)
    fail(std::string("the first line must be \"") + recordingHeader + "\"");
  uint32_t lastTick = 0;
  while (next()) {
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
    if (w[0] == startWord) {
      if (!recording.events.empty() || recording.start)
        fail(std::string("\"") + startWord + " COL,ROW\" must come once, before the events");
      const std::optional<StartCell> cell = w.size() == 2 ? parseStartCell(w[1]) : std::nullopt;
      if (!cell) fail("expected \"start COL,ROW\" with COL and ROW a map cell's column and row");
      recording.start = cell;
      continue;
    }
    uint64_t tick = 0;
    if (!parseNumber(w[0], UINT32_MAX, tick))
      fail("expected a tick number, found \"" + shown(w[0]) + "\"");
    // Equal ticks pass, since several events may share one: 5, 5, 8 is accepted, 5, 4 is not.
    if (tick < lastTick)
      fail("tick " + shown(w[0]) + " comes before tick " + std::to_string(lastTick));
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
      fail("unknown event \"" + shown(w[1]) + "\"");
    }
    lastTick = event.tick;
    recording.events.push_back(event);
  }
  return recording;
}

Recording loadRecording(const std::string& path) {
  // With an error code given, status() does not throw for a missing path. Such a path passes both
  // tests below and fails at the open.
  std::error_code ec;
  const std::filesystem::path file = files::pathOf(path);
  const std::filesystem::file_status st = std::filesystem::status(file, ec);
  if (std::filesystem::is_directory(st))
    throw RecordingError(path + ": is a folder, not a recording");
  if (std::filesystem::exists(st) && !std::filesystem::is_regular_file(st))
    throw RecordingError(path + ": is not a regular file, so it is not read as a recording");
  std::ifstream in(file, std::ios::binary);
  if (!in) throw RecordingError(path + ": cannot open the recording");
  return parseRecording(in, path);
}

std::string formatEvent(const InputEvent& event) {
  // The longest text, a ten-digit tick with "stick 65535 65535", takes 28 characters, so nothing
  // is cut short.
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

void InputTimeline::take(uint32_t tick, std::vector<InputEvent>& events) {
  // Ticks that were skipped are caught up: with events at 3, 5 and 9, take(6) appends the first
  // two, and a later take(4) appends nothing.
  while (next_ < recording_.events.size() && recording_.events[next_].tick <= tick) {
    events.push_back(recording_.events[next_++]);
  }
}

}  // namespace hosts
