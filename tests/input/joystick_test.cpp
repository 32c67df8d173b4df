// The joystick: detection, calibration, the dead zone, the poll loop and its timeout.
#include "input/joystick.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "hosts/headless/headless_host.h"
#include "platform/machine.h"

namespace input {
namespace {

using platform::GamePort;

// A poll loop sees an axis bit fall on the read after the last one that saw it set.
constexpr uint16_t readsFor(uint16_t reading) {
  // A stick set to 499 is therefore measured as 500. The reading must be at least 1, since 0 would
  // wrap round to 65535.
  return static_cast<uint16_t>(reading - 1);
}

// Gives each test a machine with a stick attached, and helpers that speak in measured readings
// instead of raw port reads. Calibration is left to the tests, because the centre they choose
// fixes the dead zone.
class JoystickTest : public ::testing::Test {
 protected:
  explicit JoystickTest(bool attached = true) : host(recording(attached)) {}

  // Static because it runs in the initialiser of host, before any member of the fixture exists.
  static hosts::Recording recording(bool attached) {
    hosts::Recording r;
    r.joystickPresent = attached;
    return r;
  }
  GamePort& port() { return machine.gamePort(); }
  // The stick centred at `reading` on both axes, calibrated.
  void calibrateAt(uint16_t centreX, uint16_t centreY) {
    // The stick must be in place first: calibration takes its centre from the measurement it
    // makes.
    port().setStick(readsFor(centreX), readsFor(centreY));
    joystick.calibrateJoystick();
  }
  // Moves the stick and measures once without calibrating again, so the dead zone from calibrateAt
  // still applies.
  void measure(uint16_t x, uint16_t y) {
    port().setStick(readsFor(x), readsFor(y));
    joystick.readJoystick();
  }
  bool anyTest() const {
    return joystick.joystickUp() || joystick.joystickDown() || joystick.joystickLeft() ||
           joystick.joystickRight() || joystick.joystickButton1() || joystick.joystickButton2();
  }

  // The order of declaration matters: machine is built on host and joystick on machine, so each
  // must exist before the next.
  hosts::HeadlessHost host;
  platform::Machine machine{host};
  Joystick joystick{machine};
};

TEST_F(JoystickTest, DetectionByTheFirstByteAndTheFirstMeasurement) {
  struct Case {
    const char* what;
    bool attached;
    bool button1Held;
    bool secondStick;
    uint16_t yReads;
    uint8_t firstByte;
    bool present;
  };
  // In the first byte a set low bit marks an axis with nothing attached, and a pressed button
  // clears its own bit. One stick clears bits 0 and 1 (0xFC), a second clears bits 2 and 3 as well
  // (0xF0), and button 1 clears 0x10, which turns 0xFC into 0xEC.
  const Case cases[] = {
      {"empty port", false, false, false, 999, 0xFF, false},
      {"button 1 held at start-up", true, true, false, 999, 0xEC, false},
      {"one stick", true, false, false, 999, 0xFC, true},
      {"two sticks", true, false, true, 999, 0xF0, true},
      {"first measurement gives no Y", true, false, false, GamePort::noSignal, 0xFC, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    hosts::HeadlessHost h(recording(c.attached));
    platform::Machine m(h);
    m.gamePort().setStick(499, c.yReads);
    m.gamePort().setButtons(c.button1Held, false);
    if (c.secondStick) m.gamePort().setSecondStick(299, 199);
    // Read before the Joystick exists, so this is the port's idle state, with no measurement under
    // way.
    EXPECT_EQ(m.inb(GamePort::port), c.firstByte);
    Joystick j(m);
    j.calibrateJoystick();
    EXPECT_EQ(j.joystickPresent, c.present);
    if (c.present) {
      EXPECT_EQ(j.joyX, 500);
      EXPECT_EQ(j.joyY, 1000);
      EXPECT_EQ(j.joyX2, c.secondStick ? 300 : 0);
      EXPECT_EQ(j.joyY2, c.secondStick ? 200 : 0);
      continue;
    }
    // Absent for the whole run: whatever the stick and buttons do, every test stays false.
    for (uint16_t x : {0, 5, 60000}) {
      m.gamePort().setStick(x, x);
      m.gamePort().setButtons(true, true);
      j.readJoystick();
      // The zeros show that no new reading is stored once the stick has been judged absent.
      EXPECT_EQ(j.joyX, 0);
      EXPECT_EQ(j.joyY, 0);
      EXPECT_FALSE(j.joystickUp() || j.joystickDown() || j.joystickLeft() || j.joystickRight() ||
                   j.joystickButton1() || j.joystickButton2());
    }
  }
}

// The band is the centre plus and minus 5/16 of it, rounded down: 500 / 16 is 31, giving 69 and
// 131. Both ends belong to the dead zone, so steering starts at 68 and 132.
TEST_F(JoystickTest, CentreOf100GivesTheBand69To131) {
  calibrateAt(100, 100);
  ASSERT_TRUE(joystick.joystickPresent);
  EXPECT_EQ(joystick.joyMinX, 69);
  EXPECT_EQ(joystick.joyMaxX, 131);
  struct Case {
    uint16_t reading;
    bool low, high;
  };
  const Case cases[] = {{68, true, false},   {69, false, false}, {100, false, false},
                        {131, false, false}, {132, false, true}, {1, true, false},
                        {2000, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reading);
    measure(c.reading, 100);
    EXPECT_EQ(joystick.joyX, c.reading);
    EXPECT_EQ(joystick.joystickLeft(), c.low);
    EXPECT_EQ(joystick.joystickRight(), c.high);
    EXPECT_FALSE(joystick.joystickUp() || joystick.joystickDown());
    measure(100, c.reading);
    EXPECT_EQ(joystick.joystickUp(), c.low);
    EXPECT_EQ(joystick.joystickDown(), c.high);
    EXPECT_FALSE(joystick.joystickLeft() || joystick.joystickRight());
  }
}

TEST_F(JoystickTest, DeadZoneBounds) {
  struct Case {
    uint16_t centre, min, max;
  };
  // For 13107 the product is 65535 and a sixteenth of it 4095, giving 9012 and 17202. For 13108 it
  // is 65540 and 4096, so the lower bound stays at 9012 while the upper moves by two. At 60000 the
  // sum would be 78750 and is held at 65535.
  const Case cases[] = {
      {100, 69, 131},
      {13107, 9012, 17202},  // the largest centre whose 5 x fits in 16 bits
      // Past it the product is taken wider, keeping 5/16, and the top stops at 65535.
      {13108, 9012, 17204},
      {20000, 13750, 26250},
      {60000, 41250, 65535},
      {65535, 45056, 65535},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.centre);
    const DeadZone z = deadZone(c.centre);
    EXPECT_EQ(z.min, c.min);
    EXPECT_EQ(z.max, c.max);
  }
  // Different centres on the two axes show that each axis gets its own bounds.
  calibrateAt(13107, 20000);
  EXPECT_EQ(joystick.joyMinX, 9012);
  EXPECT_EQ(joystick.joyMaxX, 17202);
  EXPECT_EQ(joystick.joyMinY, 13750);
  EXPECT_EQ(joystick.joyMaxY, 26250);
}

TEST_F(JoystickTest, TimedOutMeasurementReadsAsCentredWithButtonsReleased) {
  calibrateAt(1000, 1000);
  port().setButtons(true, true);
  measure(1000, 1000);
  EXPECT_TRUE(joystick.joystickButton1());
  EXPECT_TRUE(joystick.joystickButton2());
  // The stick stops answering: both readings time out to 0, which is below both lower
  // bounds, yet nothing steers and no button is seen.
  port().setStick(GamePort::noSignal, GamePort::noSignal);
  for (int frame = 0; frame < 3; ++frame) {
    joystick.readJoystick();
    EXPECT_TRUE(joystick.measurementTimedOut);
    EXPECT_EQ(joystick.joyX, 0);
    EXPECT_EQ(joystick.joyY, 0);
    EXPECT_FALSE(anyTest());
  }
  // Only one axis silent is a timeout too.
  measure(1000, 1000);
  // An X of 10 is far below the lower bound of 688 and would steer left by itself. The silent Y
  // axis discards the whole measurement, including the buttons, which are still held here.
  port().setStick(readsFor(10), GamePort::noSignal);
  joystick.readJoystick();
  EXPECT_FALSE(anyTest());
  // It answers again: the next measurement counts.
  port().setButtons(false, false);
  measure(10, 1000);
  EXPECT_FALSE(joystick.measurementTimedOut);
  EXPECT_TRUE(joystick.joystickLeft());
}

TEST_F(JoystickTest, ButtonsAreSampledFromTheByteBeforeTheMeasurement) {
  calibrateAt(1000, 1000);
  struct Case {
    bool b1, b2;
  };
  for (const Case c :
       {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
    port().setButtons(c.b1, c.b2);
    joystick.readJoystick();
    EXPECT_EQ(joystick.joystickButton1(), c.b1);
    EXPECT_EQ(joystick.joystickButton2(), c.b2);
    // Buttons read as 0 while pressed: both held clears 0x30 from 0xFC and leaves 0xCC.
    EXPECT_EQ(joystick.gamePortByte, 0xFC & ~(c.b1 ? 0x10 : 0) & ~(c.b2 ? 0x20 : 0));
  }
}

TEST_F(JoystickTest, MeasurementFiresTheOneShotsOnceAndTakesWaitingInterruptsAtItsEnd) {
  calibrateAt(1000, 1000);
  std::vector<std::string> trace;
  machine.setTrace(&trace);
  int ticks = 0;
  machine.setVector(8, machine.defineCode("tick", [&] {
    ++ticks;
    machine.outb(0x20, 0x20);
  }));
  trace.clear();
  machine.pic().request(0);  // falls due while interrupts are off inside the measurement
  machine.cli();
  joystick.readJoystick();
  // Interrupts were off on entry, yet they are on afterwards: the measurement enables them at its
  // end and does not restore the caller's state.
  EXPECT_TRUE(machine.interruptsEnabled());
  EXPECT_EQ(ticks, 1);
  // Writing to port 201h starts the one-shots for all axes together, so one write has to serve
  // both X and Y.
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "out 201 FC"), 1);
}

TEST_F(JoystickTest, AbsentStickIsNeverTouchedAgain) {
  hosts::HeadlessHost h;
  platform::Machine m(h);
  Joystick j(m);
  // Calibration runs before the trace is attached, so its own port accesses are not counted and
  // anything recorded comes from readJoystick.
  j.calibrateJoystick();
  std::vector<std::string> trace;
  m.setTrace(&trace);
  j.readJoystick();
  EXPECT_TRUE(trace.empty());
  // With every bit set, both buttons read as released.
  EXPECT_EQ(j.gamePortByte, 0xFF);
  EXPECT_TRUE(m.interruptsEnabled());
}

}  // namespace
}  // namespace input
