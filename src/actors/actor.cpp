// The base actor: construction, movement by steps with room changes and tile collision, and
// the script interpreter with the random walk of an actor that has no script.
#include "actors/actor.h"

#include "core/fatal_sites.h"
#include "core/runtime_error.h"
#include "graphics/level.h"

namespace actors {
namespace {

constexpr uint16_t randomWalkBound = 64;  // each axis walks -32 .. 31 steps

}  // namespace

Delta facingDelta(int16_t facing, int16_t pixels) {
  const auto minus = static_cast<int16_t>(-pixels);
  switch (facing) {
    case direction::down:
      return {0, pixels};
    case direction::left:
      return {minus, 0};
    case direction::up:
      return {0, minus};
    case direction::right:
      return {pixels, 0};
    default:
      return {};
  }
}

Actor::Actor(int16_t spriteBase, int16_t roomCol, int16_t roomRow, int16_t x, int16_t y)
    : spriteBase(spriteBase),
      roomCol(roomCol),
      roomRow(roomRow),
      x(x),
      y(y),
      depthKey(roomCol + x) {}

void Actor::applySteps(const World& world) {
  // Decided before any move: the walk cycles also while a blocked actor pushes at a wall.
  animStep = (stepsX == 0 && stepsY == 0) ? int16_t{0} : static_cast<int16_t>((animStep + 1) % 4);
  if (stepsY > 0) {
    stepsY = tryMove(world, 0, stepPixels) ? static_cast<int16_t>(stepsY - 1) : int16_t{0};
    facing = direction::down;
  }
  if (stepsY < 0) {
    stepsY = tryMove(world, 0, -stepPixels) ? static_cast<int16_t>(stepsY + 1) : int16_t{0};
    facing = direction::up;
  }
  if (stepsX > 0) {
    stepsX = tryMove(world, stepPixels, 0) ? static_cast<int16_t>(stepsX - 1) : int16_t{0};
    facing = direction::right;
  }
  if (stepsX < 0) {
    stepsX = tryMove(world, -stepPixels, 0) ? static_cast<int16_t>(stepsX + 1) : int16_t{0};
    facing = direction::left;
  }
}

bool Actor::tryMove(const World& world, int16_t dx, int16_t dy) {
  constexpr int roomColumns = graphics::roomColumns;
  constexpr int roomRows = graphics::roomRows;
  // The edges are tested left, right, top, bottom, before any probe. A crossing shifts the
  // coordinate by the room size less the box, from the position before the move, and counts
  // as a move whatever lies beyond; only leaving the map is refused.
  const int nx = x + dx;
  if (nx < 0) {
    if (roomCol - roomColumns < 0) return false;
    roomCol = static_cast<int16_t>(roomCol - roomColumns);
    x = static_cast<int16_t>(x + roomMaxX);
    return true;
  }
  const ProbeCells columns = probeCells(nx, 0);
  if (columns.colRight > roomColumns - 1) {
    if (roomCol + roomColumns > lastRoomCol) return false;
    roomCol = static_cast<int16_t>(roomCol + roomColumns);
    x = static_cast<int16_t>(x - roomMaxX);
    return true;
  }
  const int ny = y + dy;
  if (ny < 0) {
    if (roomRow - roomRows < 0) return false;
    roomRow = static_cast<int16_t>(roomRow - roomRows);
    y = static_cast<int16_t>(y + roomMaxY);
    return true;
  }
  const ProbeCells cells = probeCells(nx, ny);
  if (cells.rowBottom > roomRows - 1) {
    if (roomRow + roomRows > lastRoomRow) return false;
    roomRow = static_cast<int16_t>(roomRow + roomRows);
    y = static_cast<int16_t>(y - roomMaxY);
    return true;
  }
  const int left = roomCol + cells.colLeft, right = roomCol + cells.colRight;
  const int top = roomRow + cells.rowTop, bottom = roomRow + cells.rowBottom;
  if (world.isWall(left, top) || world.isWall(right, top) || world.isWall(left, bottom) ||
      world.isWall(right, bottom)) {
    return false;
  }
  x = static_cast<int16_t>(nx);
  y = static_cast<int16_t>(ny);
  return true;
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
        const ScriptStep step = readScriptStep(script.view(), scriptPos + 1u);
        if (step.overAt != 0) {
          // Stopped on the digit that passes 255, as the number is read digit by digit.
          scriptPos = static_cast<uint8_t>(step.overAt);
          core::raiseRuntimeError(core::RuntimeError::rangeCheck, core::fatalSite::scriptNumber);
        }
        // A number ends on its companion, or on its last digit when it runs to the script's
        // end; a text on its closing quote, or on the script's last character when the quote
        // is missing: nothing past the end is read.
        scriptPos = static_cast<uint8_t>(step.last);
        if (step.kind == StepKind::number) scriptWait = static_cast<uint8_t>(step.value);
        if (step.kind == StepKind::text) {
          speech.assign(step.text);
          speechShown = 0;
          readText = true;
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

}  // namespace actors
