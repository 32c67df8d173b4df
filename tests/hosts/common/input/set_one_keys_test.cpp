// The hosts' one scan code table, as the browser names its keys.
#include "hosts/common/input/set_one_keys.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace hosts {
namespace {

// Only the first count bytes are meaningful, so a key without a code gives an empty vector.
std::vector<uint8_t> bytesOf(const KeyBytes& k) {
  return {k.bytes.begin(), k.bytes.begin() + k.count};
}

std::vector<uint8_t> pressOf(std::string_view code) {
  return bytesOf(setOneBytes(keyIndexOfWebCode(code), true));
}

// Names are matched exactly, case included. Numpad8 and ArrowUp share the byte 0x48 and differ
// only in the 0xE0 prefix, as do Enter and NumpadEnter with 0x1C.
TEST(KeyTable, BrowserCodesMakeTheBytesOfAPcKeyboard) {
  struct Case {
    const char* code;
    std::vector<uint8_t> make;
  };
  const Case cases[] = {
      {"Escape", {0x01}},
      {"Digit1", {0x02}},
      {"Digit0", {0x0B}},
      {"KeyQ", {0x10}},
      {"KeyA", {0x1E}},
      {"KeyZ", {0x2C}},
      {"KeyM", {0x32}},
      {"Enter", {0x1C}},
      {"ControlLeft", {0x1D}},
      {"ShiftLeft", {0x2A}},
      {"Backslash", {0x2B}},
      {"IntlBackslash", {0x56}},
      {"Space", {0x39}},
      {"F1", {0x3B}},
      {"F10", {0x44}},
      {"F11", {0x57}},
      {"F12", {0x58}},
      {"Numpad8", {0x48}},
      {"NumpadDecimal", {0x53}},
      {"IntlRo", {0x73}},
      {"IntlYen", {0x7D}},
      {"ArrowUp", {0xE0, 0x48}},
      {"ArrowLeft", {0xE0, 0x4B}},
      {"ArrowRight", {0xE0, 0x4D}},
      {"ArrowDown", {0xE0, 0x50}},
      {"ControlRight", {0xE0, 0x1D}},
      {"NumpadEnter", {0xE0, 0x1C}},
      {"AltRight", {0xE0, 0x38}},
      {"MetaLeft", {0xE0, 0x5B}},
      {"ContextMenu", {0xE0, 0x5D}},
      // Keys with no set-1 code here, and names the browser never sends.
      {"PrintScreen", {}},
      {"Pause", {}},
      {"AudioVolumeUp", {}},
      {"", {}},
      {"arrowup", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(pressOf(c.code), c.make);
  }
}

TEST(KeyTable, EveryKeyBreaksWithBitSevenAfterItsPrefix) {
  for (std::size_t i = 0; i < keyCount(); ++i) {
    const KeyPosition& key = keyAt(i);
    SCOPED_TRACE(testing::Message() << "usage " << key.usbUsage << " " << key.webCode);
    std::vector<uint8_t> make = bytesOf(setOneBytes(i, true));
    std::vector<uint8_t> brk = bytesOf(setOneBytes(i, false));
    // Also guarantees that front and back below have a byte to read.
    ASSERT_EQ(make.size(), key.extended ? 2u : 1u);
    if (key.extended) {
      EXPECT_EQ(make.front(), 0xE0);
    }
    // Bit 7 marks a release, so a press byte that already had it set would be indistinguishable
    // from its own release.
    EXPECT_EQ(make.back() & 0x80, 0);
    // Only the last byte changes: E0 48 becomes E0 C8, with the prefix kept.
    make.back() |= 0x80;
    EXPECT_EQ(brk, make);
  }
  // The index one past the table serves as "no such key" and must yield no bytes.
  EXPECT_TRUE(bytesOf(setOneBytes(keyCount(), true)).empty());
}

TEST(KeyTable, NamesAreUniqueSoEveryKeyFindsItsOwnEntry) {
  std::set<uint16_t> usages;
  std::set<std::string_view> codes;
  for (std::size_t i = 0; i < keyCount(); ++i) {
    const KeyPosition& key = keyAt(i);
    // A repeated usage makes the insertion fail; the lookup on the next line could then not return
    // both indices.
    EXPECT_TRUE(usages.insert(key.usbUsage).second) << key.usbUsage;
    EXPECT_EQ(keyIndexOfUsage(key.usbUsage), i);
    // An entry may lack a browser name; the empty name is no key to look up, so it is left out of
    // both checks.
    if (key.webCode.empty()) continue;
    EXPECT_TRUE(codes.insert(key.webCode).second) << key.webCode;
    EXPECT_EQ(keyIndexOfWebCode(key.webCode), i);
  }
  EXPECT_EQ(keyIndexOfUsage(0), keyCount());
}

TEST(StickReads, AxesSpanTheGamePortRange) {
  struct Case {
    int16_t axis;
    uint16_t reads;
  };
  // The full signed range maps onto 0 to 2000 with rest at 1000. Counted in 65536 steps, 32767
  // comes to 1999.97 and must still read 2000, so such a scale has to round, not truncate.
  const Case cases[] = {{-32768, 0}, {-16384, 500}, {0, 1000}, {16384, 1500}, {32767, 2000}};
  for (const Case& c : cases) EXPECT_EQ(stickReads(c.axis), c.reads) << c.axis;
}

}  // namespace
}  // namespace hosts
