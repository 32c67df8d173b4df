// The hero's behaviour: direction input, the throw, and the boomerang's flight and catch.
#include "actors/player_actor.h"

namespace actors {

bool sameTile(const Actor& a, const Actor& b) {
  return a.x / boxPixels == b.x / boxPixels && a.y / boxPixels == b.y / boxPixels;
}

void PlayerActor::think(World& world) {
  const Controls& in = world.controls;
  const input::KeyTable& keys = in.keyTable;
  // Each test that holds overwrites its axis, so Up wins over Down and Right over Left.
  if (keys.isDown(input::scan::down) || in.joystickDown) stepsY = 1;
  if (keys.isDown(input::scan::left) || in.joystickLeft) stepsX = -1;
  if (keys.isDown(input::scan::up) || in.joystickUp) stepsY = -1;
  if (keys.isDown(input::scan::right) || in.joystickRight) stepsX = 1;

  const uint8_t flying = world.boomerangIndex;
  if ((keys.isDown(input::scan::ctrl) || in.joystickButton1) && world.frame.drawCount < flying) {
    throwBoomerang(world);
  }
  // Also in the frame of the throw, so a fresh boomerang covers up to 16 pixels at once.
  if (world.frame.drawCount >= flying) flyBoomerang(world);
  // Last, so the throw and the catch test use the hero's place and facing from before it.
  applySteps(world);
}

void PlayerActor::throwBoomerang(World& world) {
  Actor& boomerang = *world.boomerang;
  boomerang.x = x;
  boomerang.y = y;
  boomerang.roomCol = world.frame.currentRoomCol;
  boomerang.roomRow = world.frame.currentRoomRow;
  boomerang.spriteBase = boomerangSprite;
  boomerang.facing = direction::down;
  boomerang.animStep = 0;
  const Delta v = facingDelta(facing, boomerangSpeed);
  // While it flies its steps are its velocity, never pending steps.
  boomerang.stepsX = v.dx;
  boomerang.stepsY = v.dy;
  boomerang.speech.clear();
  // Unchecked: when blocked it simply stays on the hero's place.
  boomerang.tryMove(world, boomerang.stepsX, boomerang.stepsY);
  world.frame.drawCount = world.boomerangIndex;
}

void PlayerActor::flyBoomerang(World& world) const {
  Actor& boomerang = *world.boomerang;
  uint8_t& drawCount = world.frame.drawCount;
  const auto gone = static_cast<uint8_t>(world.boomerangIndex - 1);
  if (boomerang.tryMove(world, boomerang.stepsX, boomerang.stepsY)) {
    if (sameTile(boomerang, *this)) drawCount = gone;  // caught
    if (boomerang.roomCol == world.frame.currentRoomCol &&
        boomerang.roomRow == world.frame.currentRoomRow) {
      boomerang.animStep = static_cast<int16_t>((boomerang.animStep + 1) % 4);
    } else {
      drawCount = gone;  // it has left the room on screen and is gone
    }
  } else if (sameTile(boomerang, *this)) {
    drawCount = gone;  // caught
  } else {
    boomerang.stepsX = static_cast<int16_t>(-boomerang.stepsX);
    boomerang.stepsY = static_cast<int16_t>(-boomerang.stepsY);
  }
}

}  // namespace actors
