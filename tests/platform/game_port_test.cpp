// The game port model: one-shots timed in reads, buttons, an empty port.
#include "platform/game_port.h"

#include <gtest/gtest.h>

#include "hosts/headless/headless_host.h"
#include "platform/machine.h"

namespace platform {
namespace {

// Reads until `bit` falls, counting the reads that still saw it set.
int readsWithBitSet(Machine& machine, uint8_t bit) {
  int set = 0;
  while (machine.inb(GamePort::port) & bit) {
    if (++set > 70000) break;
  }
  return set;
}

TEST(GamePort, AxisBitsStaySetForTheirReadCountAfterAWrite) {
  struct Case {
    uint16_t x, y;
  };
  const Case cases[] = {{0, 0}, {1, 2000}, {1000, 1000}, {1999, 7}, {GamePort::noSignal, 3}};
  hosts::Recording withStick;
  withStick.joystickPresent = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    hosts::HeadlessHost host(withStick);
    Machine machine(host);
    machine.deliverInput({.kind = InputEvent::Kind::stick, .x = c.x, .y = c.y});
    EXPECT_EQ(machine.inb(GamePort::port), 0xFC);  // the one-shots have not been fired yet
    machine.outb(GamePort::port, 0x00);
    // Reads of other ports do not count: only the poll of 0x201 measures.
    for (int i = 0; i < 10; ++i) machine.inb(0x61);
    // Count the X bit, then the Y bit from the same write (the reads go on).
    const int xSet = readsWithBitSet(machine, 0x01);
    EXPECT_EQ(xSet, c.x);
    if (c.y > c.x) {
      EXPECT_EQ(xSet + 1 + readsWithBitSet(machine, 0x02), c.y);
    }
    EXPECT_EQ(machine.inb(GamePort::port) & 0x03, 0);
    // A new write starts them again.
    machine.outb(GamePort::port, 0xFF);
    EXPECT_EQ(readsWithBitSet(machine, 0x01), c.x);
  }
}

TEST(GamePort, MovingTheStickChangesTheNextFiringOnly) {
  GamePort port;
  port.attach(true);
  port.setStick(3, 3);
  port.write();
  port.setStick(100, 100);
  EXPECT_EQ(port.read() & 0x03, 0x03);
  for (int i = 0; i < 3; ++i) port.read();
  EXPECT_EQ(port.read() & 0x03, 0);  // read 5: the firing of 3 reads has expired
  port.write();
  for (int i = 0; i < 100; ++i) ASSERT_EQ(port.read() & 0x03, 0x03) << i;
  EXPECT_EQ(port.read() & 0x03, 0);
}

TEST(GamePort, ButtonsReadZeroWhilePressed) {
  struct Case {
    bool b1, b2;
    uint8_t byte;
  };
  const Case cases[] = {
      {false, false, 0xFC}, {true, false, 0xEC}, {false, true, 0xDC}, {true, true, 0xCC}};
  for (const Case& c : cases) {
    GamePort port;
    port.attach(true);
    port.setButtons(c.b1, c.b2);
    EXPECT_EQ(port.read(), c.byte) << c.b1 << c.b2;
  }
}

TEST(GamePort, SecondStickAxesReadSetUnlessConnected) {
  GamePort port;
  port.attach(true);
  port.write();
  EXPECT_EQ(port.read() & 0x0F, 0x0F);
  port.setSecondStick(2, 0);
  port.write();
  EXPECT_EQ(port.read() & 0x0F, 0x07);  // read 1: stick 2's Y (0 reads) has fallen
  port.read();
  EXPECT_EQ(port.read() & 0x0F, 0x03);  // read 3: stick 2's X (2 reads) too
  GamePort idle;
  idle.attach(true);
  idle.setSecondStick(5, 5);
  EXPECT_EQ(idle.read(), 0xF0);  // never fired: all four timers expired
}

TEST(GamePort, EmptyPortReadsFFWhateverIsWritten) {
  hosts::HeadlessHost host;
  Machine machine(host);
  machine.gamePort().setButtons(true, true);
  for (int i = 0; i < 3; ++i) {
    machine.outb(GamePort::port, 0);
    EXPECT_EQ(machine.inb(GamePort::port), 0xFF);
  }
}

}  // namespace
}  // namespace platform
