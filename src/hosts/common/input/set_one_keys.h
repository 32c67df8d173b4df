// The PC keyboard as every host sees it: key positions to set-1 bytes, stick axes to
// game-port reads.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace hosts {

// The bytes one key sends to the keyboard controller: its set-1 make code (bit 7 set on
// release), after the 0xE0 prefix for the keys of the extended block.
struct KeyBytes {
  uint8_t count = 0;  // 0: the key has no set-1 code here
  std::array<uint8_t, 2> bytes{};
};

// One key of the table. Keys are named by position, so every layout plays the same: by
// their USB HID usage (keyboard page), which is also SDL's scancode, and by the browser's
// KeyboardEvent.code, which is empty for a key the browser does not tell apart (the ISO key
// beside Enter is "Backslash" there).
struct KeyPosition {
  uint16_t usbUsage;
  std::string_view webCode;
  uint8_t make;
  bool extended;
};

// Every key that has a set-1 code. Print Screen, Pause and the media keys, whose multi-byte
// sequences the engine never reads, are not in it and send nothing.
std::size_t keyCount();
const KeyPosition& keyAt(std::size_t index);

// The table's index of a key, or keyCount() when it has no set-1 code.
std::size_t keyIndexOfUsage(uint16_t usbUsage);
std::size_t keyIndexOfWebCode(std::string_view code);

// What key `index` sends when pressed or released; nothing for an index past the table.
KeyBytes setOneBytes(std::size_t index, bool pressed);

// A stick axis from -32768 (full left or up) to 32767 (full right or down) as the number of
// game-port reads its one-shot lasts: 0 to 2000, 1000 at rest.
uint16_t stickReads(int16_t axis);

}  // namespace hosts
