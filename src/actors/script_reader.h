// The script language read one step at a time: what the character where a command starts
// means, and how far its command runs. The interpreter and the asset tool's checks both read
// scripts through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace actors {

// What a character does where a command starts.
enum class CommandStart : uint8_t {
  number,  // a digit 1 to 9: the pause value, then its companion
  text,    // a double quote: speech up to the next double quote
  single,  // anything else, '0' included: one character, one frame
};
CommandStart commandStart(uint8_t c);

// The pending steps a character sets when it is applied: one tile (4 steps) along one axis
// for u, d, l and r, leaving the other axis as it is; nothing for any other character.
struct WalkSteps {
  bool horizontal = false;  // stepsX when true, stepsY when false
  int16_t steps = 0;        // 0: the character walks nowhere
};
WalkSteps walkSteps(uint8_t c);

inline constexpr bool isScriptDigit(uint8_t c) {
  return c >= '0' && c <= '9';
}

enum class StepKind : uint8_t {
  walk,    // u, d, l or r on its own
  number,  // digits, then the companion character the pause acts with
  text,    // a double quote, the speech, the closing quote
  other,   // any other single character: one frame that walks nowhere
};

// One command of a script, read from its first character. Positions count from 1, as the
// interpreter's scriptPos does.
struct ScriptStep {
  StepKind kind = StepKind::other;
  std::size_t first = 0;
  // The character the interpreter is left on: the single character itself; a number's
  // companion, or its last digit when the script ends there; a text's closing quote, or the
  // script's last character when no quote closes it.
  std::size_t last = 0;
  // A number's value, which stops growing at the digit that passes 255: `overAt` is that digit
  // (the game's fatal range error), 0 when the number stays within 255.
  unsigned value = 0;
  std::size_t overAt = 0;
  std::size_t companion = 0;   // a number's companion; 0 when the script ends on its digits
  std::string_view text = {};  // a text's speech, without its quotes
  bool closed = false;         // a text's closing quote is `last`
};

// Reads the command that starts at `position` of `script` (1 to its size). Reads nothing past
// the script's end; a position outside it is an `other` step on that position.
ScriptStep readScriptStep(std::string_view script, std::size_t position);

}  // namespace actors
