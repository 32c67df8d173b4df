// Fuzzes the input recording reader: any text is a recording or a RecordingError.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "hosts/common/input/recording.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  try {
    const hosts::Recording r = hosts::parseRecording(in, "fuzz");
    uint32_t last = 0;
    for (const platform::InputEvent& e : r.events) {
      if (e.tick < last) __builtin_trap();  // events come in tick order
      last = e.tick;
    }
  } catch (const hosts::RecordingError&) {
  }
  return 0;
}
