// The keyboard service: set-1 bytes to keyTable entries.
#include "input/keyboard.h"

#include <gtest/gtest.h>

#include "hosts/headless/headless_host.h"
#include "platform/machine.h"

namespace input {
namespace {

class KeyboardTest : public ::testing::Test {
 protected:
  KeyboardTest() {
    machine.setVector(
        9, machine.defineCode("keyboardHandler", [this] { keyboard.keyboardHandler(); }));
    machine.halt();  // past power-on: from here on key bytes reach port 0x60 as they come
  }

  // Feeds bytes through the controller and IRQ 1, as the keyboard would.
  void send(std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) machine.deliverInput({0, platform::InputEvent::Kind::key, b});
    machine.sti();
  }

  hosts::HeadlessHost host;
  platform::Machine machine{host};
  Keyboard keyboard{machine};
};

TEST_F(KeyboardTest, BytesSetAndClearEntries) {
  struct Case {
    std::vector<uint8_t> bytes;
    uint8_t entry;
    uint8_t expected;
    uint8_t preset = 0;  // the entry before the bytes
  };
  const Case cases[] = {
      {{0x1D}, 0x1D, 0x80},
      {{0x1D, 0x9D}, 0x1D, 0, 0x80},
      {{0xE0, 0x48}, 0x48, 0x80},     // cursor-block Up drives the keypad entry
      {{0xE0, 0x48}, 0x60, 0, 0x80},  // the prefix is a break of entry 0x60, held or not
      {{0xE1}, 0x61, 0, 0x80},
      {{0xE0, 0x48, 0xE0, 0xC8}, 0x48, 0},
      {{0xE0, 0x1D}, 0x1D, 0x80},        // right Ctrl acts as left Ctrl
      {{0x01, 0x01, 0x01}, 0x01, 0x80},  // typematic repeats change nothing
      {{0x7F}, 0x7F, 0x80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    keyboard.keyTable.clear();
    keyboard.keyTable[c.entry] = c.preset;
    for (uint8_t b : c.bytes) send({b});
    EXPECT_EQ(keyboard.keyTable[c.entry], c.expected);
  }
}

TEST_F(KeyboardTest, UpAndDownHeldTogetherBothRead) {
  send({0x48, 0x50});
  EXPECT_TRUE(keyboard.keyTable.isDown(scan::up));
  EXPECT_TRUE(keyboard.keyTable.isDown(scan::down));
}

TEST_F(KeyboardTest, BytesNamingNoEntryChangeNothing) {
  keyboard.keyTable[0x01] = 0x80;
  send({0x00, 0x80});
  for (int n = 1; n <= 128; ++n) EXPECT_EQ(keyboard.keyTable[n], n == 1 ? 0x80 : 0) << n;
}

TEST_F(KeyboardTest, AcknowledgesEveryByteWithThePulseAndAnEoi) {
  std::vector<std::string> trace;
  machine.setTrace(&trace);
  send({0x1E, 0x9E});
  const std::vector<std::string> perByte = {"out 61 80", "out 61 00", "out 20 20"};
  std::vector<std::string> expected;
  expected.insert(expected.end(), perByte.begin(), perByte.end());
  expected.insert(expected.end(), perByte.begin(), perByte.end());
  EXPECT_EQ(trace, expected);
  EXPECT_EQ(machine.pic().inService(), 0);
}

}  // namespace
}  // namespace input
