// The analogue joystick on the game port: calibration, measurement and the six tests.
#pragma once

#include <cstdint>

namespace platform {
class Machine;
}  // namespace platform

namespace input {

class Joystick {
 public:
  static constexpr uint16_t gamePort = 0x201;

  explicit Joystick(platform::Machine& machine) : machine_(machine) {}

  bool joystickPresent = false;
  uint8_t gamePortByte = 0xFF;  // buttons released until the first measurement
  uint16_t joyX = 0, joyY = 0, joyX2 = 0, joyY2 = 0;
  uint16_t joyMinX = 0, joyMaxX = 0, joyMinY = 0, joyMaxY = 0;
  // The last measurement ran out of polls before the axes settled (a stick that stopped
  // answering): the readings are 0 and the six tests all read false until one succeeds.
  bool measurementTimedOut = false;

  // Once at start-up, before the handlers are installed: finds the stick and takes its
  // position as the centre. Leaves the joystick absent when the port is empty, a button is
  // held, or the first measurement gives no reading.
  void calibrateJoystick();
  // Once per frame: measures the stick and samples the buttons, with interrupts disabled
  // throughout (up to 65535 polls when the stick does not answer).
  void readJoystick();

  // A timed-out measurement counts as centred with both buttons released: its 0 readings
  // would otherwise read as up and left for as long as the stick is silent.
  bool joystickUp() const { return !measurementTimedOut && joyY < joyMinY; }
  bool joystickDown() const { return !measurementTimedOut && joyY > joyMaxY; }
  bool joystickLeft() const { return !measurementTimedOut && joyX < joyMinX; }
  bool joystickRight() const { return !measurementTimedOut && joyX > joyMaxX; }
  bool joystickButton1() const { return !measurementTimedOut && (gamePortByte & 0x10) == 0; }
  bool joystickButton2() const { return !measurementTimedOut && (gamePortByte & 0x20) == 0; }

 private:
  platform::Machine& machine_;
};

// The centred band around a calibrated centre reading: 5/16 of the centre each side. Up to
// 13107 this is the 16-bit arithmetic exactly; above it the product is taken in 32 bits and
// the upper bound stops at 65535, the largest reading a measurement can give.
struct DeadZone {
  uint16_t min = 0;
  uint16_t max = 0;
};
DeadZone deadZone(uint16_t centre);

}  // namespace input
