// The script language's decisions: what a character does where a command starts, and which
// pending steps a walk letter sets.
#pragma once

#include <cstdint>

namespace actors {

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

}  // namespace actors
