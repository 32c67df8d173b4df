// Interrupt delivery and time on the machine.
#include "platform/machine.h"

#include <gtest/gtest.h>

#include <sstream>

#include "hosts/common/input/recording_host.h"
#include "hosts/headless/headless_host.h"

namespace platform {
namespace {

class MachineTest : public ::testing::Test {
 protected:
  hosts::HeadlessHost host;
  Machine machine{host};
};

TEST_F(MachineTest, UnmodelledPortsReadFF) {
  for (uint16_t port : {0x201, 0x3DA, 0x1234}) EXPECT_EQ(machine.inb(port), 0xFF) << port;
}

TEST_F(MachineTest, BiosTimerCountsTicksAtTheStandardRate) {
  for (int i = 0; i < 5; ++i) machine.halt();
  EXPECT_EQ(machine.ticks(), 5u);
  EXPECT_EQ(machine.biosTickCount(), 5u);
  EXPECT_EQ(machine.nowClocks(), 5u * 65536u);
  EXPECT_EQ(machine.pic().inService(), 0);
}

TEST_F(MachineTest, HandlerThatForgetsTheEoiGetsNoFurtherInterrupts) {
  int calls = 0;
  machine.setVector(8, machine.defineCode("forgetful", [&] { ++calls; }));
  machine.halt();
  EXPECT_EQ(calls, 1);
  EXPECT_THROW(machine.halt(), MachineError);
  EXPECT_EQ(calls, 1);
}

TEST_F(MachineTest, HandlersRunWithInterruptsDisabledAndChainAsTheHardwareWould) {
  std::vector<std::string> order;
  const FarPtr bios = machine.vector(8);
  machine.setVector(8, machine.defineCode("mine", [&] {
    order.push_back(machine.interruptsEnabled() ? "enabled" : "disabled");
    machine.callFar(bios);  // the BIOS handler acknowledges
    order.push_back("after chain");
  }));
  machine.halt();
  EXPECT_EQ(order, (std::vector<std::string>{"disabled", "after chain"}));
  EXPECT_TRUE(machine.interruptsEnabled());
  EXPECT_EQ(machine.biosTickCount(), 1u);
}

TEST_F(MachineTest, InterruptsWaitWhileDisabledAndOnlyOneTickIsKept) {
  machine.halt();
  machine.cli();
  machine.pic().request(0);
  machine.pic().request(0);
  EXPECT_EQ(machine.biosTickCount(), 1u);
  machine.sti();  // both requests collapse into one
  EXPECT_EQ(machine.biosTickCount(), 2u);
}

TEST_F(MachineTest, CallingAnAddressWithoutCodeIsAMachineError) {
  EXPECT_THROW(machine.callFar({0x2000, 0x0000}), MachineError);
}

// A vector may name an address before the program defines code there (delivery finds the code
// once it is defined), or one with no code, which delivery reports as a call would.
TEST_F(MachineTest, DeliveryReachesCodeDefinedAfterItsVectorAndReportsAVectorToNone) {
  int calls = 0;
  machine.setVector(8, {Machine::programCodeSegment, 0x0010});
  const FarPtr late = machine.defineCode("late", [&] {
    ++calls;
    machine.outb(Pic::commandPort, Pic::nonSpecificEoi);
  });
  ASSERT_EQ(late, (FarPtr{Machine::programCodeSegment, 0x0010}));
  machine.halt();
  machine.halt();
  EXPECT_EQ(calls, 2);
  machine.setVector(8, {0x2000, 0x0000});
  EXPECT_THROW(machine.halt(), MachineError);
}

// A handler may define code while it runs, even code that takes its own address once the
// addresses wrap: it goes on with its own state (a use after free under the sanitizers
// otherwise), and the new code is what the vector reaches from then on.
TEST_F(MachineTest, AHandlerOutlivesTheDefinitionThatReplacesItsAddress) {
  std::string seen;
  int newer = 0;
  const std::string words(64, 'w');  // long enough to live on the heap
  const FarPtr first = machine.defineCode("first", [&, words] {
    for (int i = 0; i < 4096; ++i) machine.defineCode("filler", [&] { ++newer; });
    seen = words;
    machine.outb(Pic::commandPort, Pic::nonSpecificEoi);
  });
  machine.setVector(8, first);
  machine.halt();
  EXPECT_EQ(seen, words);
  EXPECT_EQ(machine.codeName(first), "filler");
  machine.halt();  // the filler now at that address never sends its end of interrupt
  EXPECT_EQ(newer, 1);
}

// The music reads the OPL's ports for their delays: each read gives the chip's answer whether
// or not anything traces, and shows in a trace only when reads are traced.
TEST_F(MachineTest, OplPortsAnswerTheSameWhateverTraces) {
  struct Case {
    bool trace, reads;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {false, false, {}},
      {true, false, {"out 388 20"}},
      {true, true, {"out 388 20", "in 388 06", "in 389 FF", "in 20 00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.trace << c.reads);
    std::vector<std::string> trace;
    machine.setTrace(c.trace ? &trace : nullptr, c.reads);
    machine.outb(Opl::addressPort, 0x20);
    EXPECT_EQ(machine.inb(Opl::addressPort), Opl::idleStatus);
    EXPECT_EQ(machine.inb(Opl::dataPort), 0xFF);
    EXPECT_EQ(machine.inb(Pic::commandPort), 0x00);
    EXPECT_EQ(trace, c.expected);
  }
  machine.setTrace(nullptr, true);  // reads traced into no trace: nothing to record
  EXPECT_EQ(machine.inb(Opl::addressPort), Opl::idleStatus);
}

TEST_F(MachineTest, TraceRecordsPortWritesVectorsAndBiosCalls) {
  std::vector<std::string> trace;
  machine.setTrace(&trace);
  const FarPtr handler = machine.defineCode("handler", [] {});
  machine.outb(0x43, 0x34);
  machine.setVector(9, handler);
  machine.int10(0x0013);
  EXPECT_EQ(trace,
            (std::vector<std::string>{"out 43 34", "setvec 09 1000:0010 handler", "int10 0013"}));
}

// Key input reaches the controller at tick boundaries, and each byte is delivered through
// IRQ 1 to whatever handler vector 9 holds.
TEST(MachineInput, KeyEventsArriveBetweenTheirTickAndThePreviousOne) {
  hosts::Recording rec;
  rec.events = {{0, InputEvent::Kind::key, 0x1E},
                {3, InputEvent::Kind::key, 0x9E},
                {3, InputEvent::Kind::key, 0x30}};
  hosts::HeadlessHost host(rec);
  Machine machine(host);
  std::vector<std::pair<uint32_t, uint8_t>> seen;
  machine.setVector(9, machine.defineCode("kbd", [&] {
    seen.push_back({machine.ticks(), machine.inb(0x60)});
    const uint8_t c = machine.inb(0x61);
    machine.outb(0x61, c | 0x80);
    machine.outb(0x61, c);
    machine.outb(0x20, 0x20);
  }));
  machine.halt();  // the byte for tick 0 is already waiting
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], (std::pair<uint32_t, uint8_t>{0, 0x1E}));
  while (machine.ticks() < 4) machine.halt();
  ASSERT_EQ(seen.size(), 3u);
  // Events for tick 3 come after tick 2's interrupt, before tick 3's.
  EXPECT_EQ(seen[1], (std::pair<uint32_t, uint8_t>{2, 0x9E}));
  EXPECT_EQ(seen[2], (std::pair<uint32_t, uint8_t>{2, 0x30}));
}

TEST(MachineInput, StickEventsReachTheGamePortAndArePartOfTheLog) {
  hosts::Recording rec;
  rec.joystickPresent = true;
  rec.events = {{.tick = 0, .kind = InputEvent::Kind::stick, .x = 4, .y = 9},
                {.tick = 2, .kind = InputEvent::Kind::buttons, .button1 = true}};
  hosts::HeadlessHost replay(rec);
  std::ostringstream log;
  hosts::RecordingHost host(replay, log);
  Machine machine(host);
  EXPECT_EQ(machine.gamePort().stickX(), 4);
  EXPECT_EQ(machine.gamePort().stickY(), 9);
  EXPECT_EQ(machine.inb(0x201), 0xFC);
  while (machine.ticks() < 2) machine.halt();
  EXPECT_EQ(machine.inb(0x201), 0xEC);
  EXPECT_EQ(log.str(), "tarnbel-input 1\njoystick present\n0 stick 4 9\n2 buttons 1 0\n");
}

// OPL writes reach the host with the register from the address port and the time of the
// tick they were made in.
class OplListener : public hosts::HeadlessHost {
 public:
  void oplWrite(const OplWrite& write) override { writes.push_back(write); }
  std::vector<OplWrite> writes;
};

TEST(MachineSound, OplWritesAreStampedWithTheTickTheyFallIn) {
  OplListener host;
  Machine machine(host);
  EXPECT_EQ(machine.inb(0x388), 0x06);  // status: no timer, no interrupt
  EXPECT_EQ(machine.inb(0x389), 0xFF);  // the data port is write-only
  machine.outb(0x388, 0x20);
  machine.outb(0x389, 0x01);
  machine.outb(0x389, 0x02);  // the address stays selected
  machine.halt();
  machine.outb(0x388, 0xB0);
  machine.outb(0x389, 0x31);
  const std::vector<OplWrite> expected = {
      {0, 0x20, 0x01, 0}, {0, 0x20, 0x02, 0}, {65536, 0xB0, 0x31, 1}};
  EXPECT_EQ(host.writes, expected);
}

}  // namespace
}  // namespace platform
