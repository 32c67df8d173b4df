// Input as a text recording of (tick, event): the replay and record format of both hosts.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

struct InputEvent {
  enum class Kind : uint8_t { key, stick, buttons };

  uint32_t tick = 0;
  Kind kind = Kind::key;
  uint8_t byte = 0;  // key: a raw set-1 byte as the keyboard controller delivers it
  // stick: how many game-port reads each axis bit of stick 1 stays set after the one-shots
  // are fired (GamePort::centreReads at rest, GamePort::noSignal for a stick not answering).
  uint16_t x = 0;
  uint16_t y = 0;
  // buttons: buttons 1 and 2 of stick 1, true while pressed.
  bool button1 = false;
  bool button2 = false;

  friend bool operator==(const InputEvent&, const InputEvent&) = default;
};

struct Recording {
  // A stick on the game port for the whole run: the line "joystick present" before the
  // events. Without it the port is empty and stick and button events are refused.
  bool joystickPresent = false;
  std::vector<InputEvent> events;  // in tick order
};

class RecordingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr const char* recordingHeader = "tarnbel-input 1";
inline constexpr const char* joystickPresentLine = "joystick present";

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

}  // namespace platform
