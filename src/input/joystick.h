// The analogue joystick on the game port: calibration, measurement and the six tests.
#pragma once

#include <cstdint>

#include "platform/machine.h"

namespace input {

class Joystick {
 public:
  explicit Joystick(platform::Machine& machine) : machine_(machine) {}

  bool joystickPresent = false;
  uint8_t gamePortByte = 0;
  uint16_t joyX = 0, joyY = 0, joyX2 = 0, joyY2 = 0;
  uint16_t joyMinX = 0, joyMaxX = 0, joyMinY = 0, joyMaxY = 0;

  // Not measured yet: the game port comes with the joystick work. Until then no stick is
  // found: the state stays "absent" and every test below is false.
  void calibrateJoystick() { gamePortByte = 0xFF; }
  void readJoystick() {}

  bool joystickUp() const { return joyY < joyMinY; }
  bool joystickDown() const { return joyY > joyMaxY; }
  bool joystickLeft() const { return joyX < joyMinX; }
  bool joystickRight() const { return joyX > joyMaxX; }
  bool joystickButton1() const { return (gamePortByte & 0x10) == 0; }
  bool joystickButton2() const { return (gamePortByte & 0x20) == 0; }

 private:
  [[maybe_unused]] platform::Machine& machine_;
};

}  // namespace input
