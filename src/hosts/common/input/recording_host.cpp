// Writing a recording of the input as it is collected.
#include "hosts/common/input/recording_host.h"

namespace hosts {

// Writes the header lines at once, since parseRecording refuses them after an event, then logs
// what `inner_` appends in each collectInput call.
RecordingHost::RecordingHost(platform::Host& inner, std::ostream& out,
                             std::optional<StartCell> start)
    : inner_(inner), out_(out) {
  out_ << recordingHeader << '\n';
  if (inner_.joystickAttached()) out_ << joystickPresentLine << '\n';
  if (start) out_ << startLine(*start) << '\n';
  out_.flush();
}

void RecordingHost::collectInput(uint32_t tick, std::vector<platform::InputEvent>& events) {
  const std::size_t first = events.size();
  inner_.collectInput(tick, events);
  if (events.size() == first) return;
  for (std::size_t i = first; i < events.size(); ++i) {
    platform::InputEvent e = events[i];
    // Only the copy is stamped with the tick of collection; the caller's event stays as it was.
    e.tick = tick;
    out_ << formatEvent(e) << '\n';
  }
  out_.flush();
}

}  // namespace hosts
