// The joystick: the poll loop that times the game port's one-shots, and the calibration.
#include "input/joystick.h"

#include "platform/machine.h"

#include <algorithm>

namespace input {
namespace {

constexpr uint16_t delayPort = 0x61;  // read only to let the one-shots start
constexpr int startDelayReads = 10;
constexpr uint8_t axisBits = 0x0F;

}  // namespace

DeadZone deadZone(uint16_t centre) {
  const uint32_t d = static_cast<uint32_t>(centre) * 5u / 16u;
  return {static_cast<uint16_t>(centre - d),
          static_cast<uint16_t>(std::min<uint32_t>(centre + d, 0xFFFF))};
}

void Joystick::readJoystick() {
  machine_.cli();
  if (!joystickPresent) {
    joyX = joyY = joyX2 = joyY2 = 0;
    machine_.sti();
    return;
  }
  gamePortByte = machine_.inb(gamePort);
  const uint8_t resting = gamePortByte & axisBits;
  machine_.outb(gamePort, gamePortByte);  // any value fires the four one-shots
  for (int i = 0; i < startDelayReads; ++i) machine_.inb(delayPort);
  uint8_t previous = axisBits;
  uint16_t counter = 0;
  uint8_t pattern = 0;
  do {
    if (++counter == 0) {
      joyX = joyY = joyX2 = joyY2 = 0;
      measurementTimedOut = true;
      machine_.sti();
      return;
    }
    pattern = machine_.inb(gamePort) & axisBits;
    const uint8_t changed = pattern ^ previous;
    // A bit that changes again later overwrites its reading.
    if (changed & 0x01) joyX = counter;
    if (changed & 0x02) joyY = counter;
    if (changed & 0x04) joyX2 = counter;
    if (changed & 0x08) joyY2 = counter;
    previous = pattern;
  } while (pattern != resting);
  measurementTimedOut = false;
  machine_.sti();
}

void Joystick::calibrateJoystick() {
  gamePortByte = 0xFF;
  joyMinX = joyMaxX = joyMinY = joyMaxY = 0;
  const uint8_t first = machine_.inb(gamePort);
  // No button held, and stick 1's timers expired with the second stick's idle (0xFC) or all
  // four expired (0xF0). An empty port reads 0xFF.
  joystickPresent = first == 0xFC || first == 0xF0;
  if (!joystickPresent) return;
  readJoystick();
  joystickPresent = joyX != 0 && joyY != 0;
  if (!joystickPresent) return;
  const DeadZone x = deadZone(joyX);
  const DeadZone y = deadZone(joyY);
  joyMinX = x.min;
  joyMaxX = x.max;
  joyMinY = y.min;
  joyMaxY = y.max;
}

}  // namespace input
