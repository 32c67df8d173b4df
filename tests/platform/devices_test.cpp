// The device models on their own: PIC, PIT, keyboard controller, VGA.
#include <gtest/gtest.h>

#include "platform/keyboard_controller.h"
#include "platform/pic.h"
#include "platform/pit.h"
#include "platform/vga.h"

namespace platform {
namespace {

TEST(Pic, InServiceLineBlocksItselfAndLowerLinesUntilEoi) {
  Pic pic;
  pic.request(1);
  pic.request(0);
  ASSERT_EQ(pic.deliverable(), 0);  // line 0 has the higher priority
  pic.acknowledge(0);
  EXPECT_EQ(pic.deliverable(), -1);  // line 1 waits behind line 0 in service
  pic.request(0);
  EXPECT_EQ(pic.deliverable(), -1);  // and so does a new request of line 0
  pic.writeCommand(Pic::nonSpecificEoi);
  EXPECT_EQ(pic.deliverable(), 0);
  pic.acknowledge(0);
  pic.writeCommand(Pic::nonSpecificEoi);
  EXPECT_EQ(pic.deliverable(), 1);
}

TEST(Pic, HoldsOnePendingRequestPerLine) {
  Pic pic;
  pic.request(0);
  pic.request(0);
  pic.acknowledge(0);
  pic.writeCommand(Pic::nonSpecificEoi);
  EXPECT_EQ(pic.deliverable(), -1);
}

TEST(Pic, NonSpecificEoiEndsTheHighestPriorityInService) {
  Pic pic;
  pic.request(1);
  pic.acknowledge(1);
  pic.request(0);
  pic.acknowledge(0);  // line 0 interrupted line 1's handler
  pic.writeCommand(Pic::nonSpecificEoi);
  EXPECT_EQ(pic.inService(), 0x02);
}

// Every state of the three registers against the fully nested rule taken line by line: from
// line 0 down, a line in service blocks itself and every line below it, and the first line
// pending and unmasked above it is the one delivered. An end of interrupt then clears the
// first line in service.
TEST(Pic, DeliversAndEndsByPriorityInEveryRegisterState) {
  for (unsigned inService = 0; inService < 256; ++inService) {
    for (unsigned pending = 0; pending < 256; ++pending) {
      Pic base;
      for (int line = 0; line < 8; ++line)
        if (inService >> line & 1) {
          base.request(line);
          base.acknowledge(line);
        }
      for (int line = 0; line < 8; ++line)
        if (pending >> line & 1) base.request(line);
      ASSERT_EQ(base.inService(), inService);
      ASSERT_EQ(base.pending(), pending);
      for (unsigned mask = 0; mask < 256; ++mask) {
        Pic pic = base;
        pic.writeMask(static_cast<uint8_t>(mask));
        int expected = -1;
        for (int line = 0; line < 8; ++line) {
          if (inService >> line & 1) break;
          if ((pending >> line & 1) && !(mask >> line & 1)) {
            expected = line;
            break;
          }
        }
        if (pic.deliverable() != expected) {
          FAIL() << "in service " << inService << ", pending " << pending << ", mask " << mask
                 << ": line " << pic.deliverable() << ", not " << expected;
        }
      }
      unsigned afterEoi = inService;
      for (int line = 0; line < 8; ++line)
        if (inService >> line & 1) {
          afterEoi &= ~(1u << line);
          break;
        }
      base.writeCommand(Pic::nonSpecificEoi);
      ASSERT_EQ(base.inService(), afterEoi) << "in service " << inService;
    }
  }
}

TEST(Pit, PeriodFollowsTheProgrammedCountAndZeroMeans65536) {
  struct Case {
    uint8_t low, high;
    uint32_t period;
  };
  const Case cases[] = {
      {0x9B, 0x2E, 11931}, {0x00, 0x00, 65536}, {0x01, 0x00, 1}, {0xFF, 0xFF, 65535}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.period);
    Pit pit;
    pit.writeControl(0x34, 1000);
    EXPECT_FALSE(pit.running());  // stopped until the count is complete
    pit.writeCount(c.low, 1000);
    EXPECT_FALSE(pit.running());
    pit.writeCount(c.high, 1000);
    ASSERT_TRUE(pit.running());
    EXPECT_EQ(pit.periodClocks(), c.period);
    EXPECT_EQ(pit.nextTickClocks(), 1000 + c.period);
    pit.tickTaken();
    EXPECT_EQ(pit.nextTickClocks(), 1000 + 2ull * c.period);
  }
}

TEST(Pit, StartsAtTheStandardRate) {
  Pit pit;
  EXPECT_TRUE(pit.running());
  EXPECT_EQ(pit.periodClocks(), 65536u);
  EXPECT_EQ(pit.nextTickClocks(), 65536u);
}

TEST(KeyboardController, HoldsEachByteUntilThePulseOnPort61) {
  KeyboardController kc;
  kc.enqueue(0x48);
  kc.enqueue(0xC8);
  ASSERT_TRUE(kc.deliverNext());
  EXPECT_EQ(kc.readData(), 0x48);
  EXPECT_FALSE(kc.deliverNext());  // not acknowledged yet
  kc.writeControl(0x80);
  EXPECT_FALSE(kc.deliverNext());  // bit 7 set but not yet cleared
  kc.writeControl(0x00);
  ASSERT_TRUE(kc.deliverNext());
  EXPECT_EQ(kc.readData(), 0xC8);
}

TEST(Vga, DacIndexAdvancesAfterEveryThirdByte) {
  Vga vga;
  vga.writeDacIndex(254);
  for (uint8_t v : {1, 2, 3, 4, 5, 6, 7}) vga.writeDacData(v);
  EXPECT_EQ(vga.dac()[254 * 3 + 0], 1);
  EXPECT_EQ(vga.dac()[254 * 3 + 2], 3);
  EXPECT_EQ(vga.dac()[255 * 3 + 0], 4);
  EXPECT_EQ(vga.dac()[255 * 3 + 2], 6);
  EXPECT_EQ(vga.dac()[0], 7);  // the index wraps to entry 0
}

TEST(Vga, DacKeepsSixBits) {
  Vga vga;
  vga.writeDacIndex(3);
  vga.writeDacData(0xFF);
  EXPECT_EQ(vga.dac()[9], 63);
}

TEST(Vga, Mode13ClearsVideoMemoryAndLoadsTheBiosColours) {
  Vga vga;
  vga.memory()[100] = 7;
  vga.writeDacIndex(0);
  vga.writeDacData(50);
  vga.setMode(0x13);
  EXPECT_EQ(vga.mode(), 0x13);
  EXPECT_EQ(vga.memory()[100], 0);
  EXPECT_EQ(vga.dac()[0], 0);
  EXPECT_EQ(vga.dac()[15 * 3], 63);     // white
  EXPECT_EQ(vga.dac()[6 * 3 + 1], 21);  // brown
  EXPECT_EQ(vga.dac()[31 * 3], 63);     // the grey scale ends in white
  vga.setMode(0x03);
  EXPECT_EQ(vga.mode(), 0x03);
}

}  // namespace
}  // namespace platform
