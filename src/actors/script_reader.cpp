// The script language's reader: one command from where it starts.
#include "actors/script_reader.h"

namespace actors {
namespace {

constexpr int16_t tileSteps = 4;
// The interpreter keeps the pause in a byte, so 255 is the largest number a script can give.
constexpr unsigned largestNumber = 255;

}  // namespace

CommandStart commandStart(uint8_t c) {
  // Zero is left out, so in 05d the 0 is a command of its own and 5d is the next one.
  if (c >= '1' && c <= '9') return CommandStart::number;
  if (c == '"') return CommandStart::text;
  return CommandStart::single;
}

WalkSteps walkSteps(uint8_t c) {
  switch (c) {
    case 'u':
      return {false, -tileSteps};
    case 'd':
      return {false, tileSteps};
    case 'l':
      return {true, -tileSteps};
    case 'r':
      return {true, tileSteps};
    default:
      return {};
  }
}

ScriptStep readScriptStep(std::string_view script, std::size_t position) {
  ScriptStep step;
  step.first = step.last = position;
  if (position < 1 || position > script.size()) return step;
  const std::size_t end = script.size();
  auto at = [&](std::size_t p) { return static_cast<uint8_t>(script[p - 1]); };
  switch (commandStart(at(position))) {
    case CommandStart::number: {
      step.kind = StepKind::number;
      std::size_t p = position;
      while (p <= end && isScriptDigit(at(p))) {
        // The first digit to pass 255 freezes the value, so a long run of digits cannot overflow
        // it, but the scan goes on to find the companion. In 2567d read from position 1, value
        // stops at 256, overAt is 3 and companion is 5.
        if (step.overAt == 0) {
          step.value = step.value * 10 + (at(p) - '0');
          if (step.value > largestNumber) step.overAt = p;
        }
        ++p;
      }
      // The companion is whatever follows the digits, a digit never: the digits run on to it.
      if (p <= end) {
        step.companion = p;
        step.last = p;
      } else {
        step.last = end;
      }
      break;
    }
    case CommandStart::text: {
      step.kind = StepKind::text;
      std::size_t p = position + 1;
      while (p <= end && at(p) != '"') ++p;
      step.closed = p <= end;
      step.last = step.closed ? p : end;
      // As an offset from 0, position is already the character after the opening quote. A quoted
      // hi at position 1 closes at 4, giving 4 - 1 - 1 = 2 characters; unclosed, end + 1 stands in
      // for the quote. The view points into the caller's script and must not outlive it.
      step.text = script.substr(position, (step.closed ? p : end + 1) - position - 1);
      break;
    }
    case CommandStart::single:
      step.kind = walkSteps(at(position)).steps != 0 ? StepKind::walk : StepKind::other;
      break;
  }
  return step;
}

}  // namespace actors
