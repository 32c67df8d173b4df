// The base actor's behaviour: the script interpreter, and the random walk of an actor with
// no script.
#include "actors/script.h"

#include "actors/actor.h"

namespace actors {
namespace {

constexpr uint16_t codeSegment = 0x1300;
constexpr core::FarPtr scriptNumberSite{codeSegment, 0x0174};

constexpr int16_t tileSteps = 4;
constexpr uint16_t randomWalkBound = 64;  // each axis walks -32 .. 31 steps

}  // namespace

CommandStart commandStart(uint8_t c) {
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

void Actor::think(World& world) {
  // Pending steps suspend the script: neither the pause counts nor the position moves.
  if (stepsX == 0 && stepsY == 0) {
    // Tested first on every idle think, also while a pause runs: the last command's pause
    // then passes at position 0, and the script starts over once it is done.
    if (scriptPos == script.length()) scriptPos = 0;
    if (script.empty()) {
      stepsX = static_cast<int16_t>(world.random(randomWalkBound) - 32);
      stepsY = static_cast<int16_t>(world.random(randomWalkBound) - 32);
    } else {
      bool readText = false;
      if (scriptWait == 0) {
        ++scriptPos;
        switch (commandStart(script.at(scriptPos))) {
          case CommandStart::number:
            readScriptNumber(world);
            break;
          case CommandStart::text:
            readScriptText();
            readText = true;
            break;
          case CommandStart::single:
            break;
        }
      } else {
        --scriptWait;
      }
      // The character under the position acts: a number's companion (at once and at every
      // idle think of its pause) or a walk letter on its own. A text's closing quote does
      // nothing, and a text cut short by the script's end leaves its last character, which
      // is speech and must not walk.
      if (scriptPos != 0 && !readText) {
        const WalkSteps walk = walkSteps(script.at(scriptPos));
        if (walk.steps != 0) (walk.horizontal ? stepsX : stepsY) = walk.steps;
      }
    }
  }
  applySteps(world);
}

void Actor::readScriptNumber(const World& world) {
  // Starts on the first digit and ends on the companion. A number that runs to the end of
  // the script ends there, on its last digit, with no companion: nothing past the end is read.
  unsigned value = 0;
  for (;;) {
    value = value * 10 + (script.at(scriptPos) - '0');
    if (value > 255) world.fatalError(core::RuntimeError::rangeCheck, scriptNumberSite);
    if (scriptPos == script.length()) break;
    ++scriptPos;
    if (!isScriptDigit(script.at(scriptPos))) break;
  }
  scriptWait = static_cast<uint8_t>(value);
}

void Actor::readScriptText() {
  // Starts on the opening quote and ends on the closing one, or on the script's last
  // character when the closing quote is missing.
  speech.clear();
  speechShown = 0;
  while (scriptPos < script.length()) {
    ++scriptPos;
    const uint8_t c = script.at(scriptPos);
    if (c == '"') return;
    speech.push_back(c);
  }
}

}  // namespace actors
