// Input as a text recording of (tick, event): the replay and record format of both hosts.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/input_event.h"

namespace hosts {

using platform::InputEvent;

// A map cell the hero starts on in place of the world's own start (--start).
struct StartCell {
  uint16_t col = 0;
  uint16_t row = 0;
  bool operator==(const StartCell&) const = default;
};

struct Recording {
  // A stick on the game port for the whole run: the line "joystick present" before the
  // events. Without it the port is empty and stick and button events are refused.
  bool joystickPresent = false;
  // The line "start COL,ROW" before the events: the session began with the hero on that cell.
  std::optional<StartCell> start;
  std::vector<InputEvent> events;  // in tick order
};

class RecordingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr const char* recordingHeader = "tarnbel-input 1";
inline constexpr const char* joystickPresentLine = "joystick present";
inline constexpr const char* startWord = "start";

// "COL,ROW" as two whole numbers of 0 to 65535 each; nothing for anything else. Whether the
// cell is on the map, and no wall, is for whoever has the map.
std::optional<StartCell> parseStartCell(const std::string& text);
// The line "start COL,ROW".
std::string startLine(const StartCell& cell);

// Reads a recording. A malformed line throws RecordingError naming `name` and the line.
Recording parseRecording(std::istream& in, const std::string& name);
Recording loadRecording(const std::string& path);

// One event as a line of the format, without the line end.
std::string formatEvent(const InputEvent& event);

// Hands out the events of a recording tick by tick.
class InputTimeline {
 public:
  InputTimeline() = default;
  explicit InputTimeline(Recording recording) : recording_(std::move(recording)) {}

  // Appends every event not yet taken whose tick is at most `tick`.
  void take(uint32_t tick, std::vector<InputEvent>& events);

 private:
  Recording recording_;
  std::size_t next_ = 0;
};

}  // namespace hosts
