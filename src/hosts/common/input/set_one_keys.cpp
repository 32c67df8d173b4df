// The scan code table: key positions to PC set-1 make codes.
#include "hosts/common/input/set_one_keys.h"

#include "platform/game_port.h"

namespace hosts {
namespace {

// Maps key positions, found by USB usage or browser code, to the bytes a set-1 keyboard sends, and
// a stick axis to a count of game-port reads. Both lookups return an index into one constant
// table, which setOneBytes turns into the sequence for a press or a release. The table's size
// doubles as the answer for an unknown key, and setOneBytes gives no bytes for it, so a lookup's
// result can go straight in.
constexpr uint8_t prefix = 0xE0;

// USB usage, browser code, set-1 make code, extended.
constexpr KeyPosition table[] = {
    {41, "Escape", 0x01, false},
    {30, "Digit1", 0x02, false},
    {31, "Digit2", 0x03, false},
    {32, "Digit3", 0x04, false},
    {33, "Digit4", 0x05, false},
    {34, "Digit5", 0x06, false},
    {35, "Digit6", 0x07, false},
    {36, "Digit7", 0x08, false},
    {37, "Digit8", 0x09, false},
    {38, "Digit9", 0x0A, false},
    {39, "Digit0", 0x0B, false},
    {45, "Minus", 0x0C, false},
    {46, "Equal", 0x0D, false},
    {42, "Backspace", 0x0E, false},
    {43, "Tab", 0x0F, false},
    {20, "KeyQ", 0x10, false},
    {26, "KeyW", 0x11, false},
    {8, "KeyE", 0x12, false},
    {21, "KeyR", 0x13, false},
    {23, "KeyT", 0x14, false},
    {28, "KeyY", 0x15, false},
    {24, "KeyU", 0x16, false},
    {12, "KeyI", 0x17, false},
    {18, "KeyO", 0x18, false},
    {19, "KeyP", 0x19, false},
    {47, "BracketLeft", 0x1A, false},
    {48, "BracketRight", 0x1B, false},
    {40, "Enter", 0x1C, false},
    {224, "ControlLeft", 0x1D, false},
    {4, "KeyA", 0x1E, false},
    {22, "KeyS", 0x1F, false},
    {7, "KeyD", 0x20, false},
    {9, "KeyF", 0x21, false},
    {10, "KeyG", 0x22, false},
    {11, "KeyH", 0x23, false},
    {13, "KeyJ", 0x24, false},
    {14, "KeyK", 0x25, false},
    {15, "KeyL", 0x26, false},
    {51, "Semicolon", 0x27, false},
    {52, "Quote", 0x28, false},
    {53, "Backquote", 0x29, false},
    {225, "ShiftLeft", 0x2A, false},
    // The ISO key beside Enter sits where the US backslash does and sends the same code.
    {49, "Backslash", 0x2B, false},
    {50, "", 0x2B, false},
    {29, "KeyZ", 0x2C, false},
    {27, "KeyX", 0x2D, false},
    {6, "KeyC", 0x2E, false},
    {25, "KeyV", 0x2F, false},
    {5, "KeyB", 0x30, false},
    {17, "KeyN", 0x31, false},
    {16, "KeyM", 0x32, false},
    {54, "Comma", 0x33, false},
    {55, "Period", 0x34, false},
    {56, "Slash", 0x35, false},
    {229, "ShiftRight", 0x36, false},
    {85, "NumpadMultiply", 0x37, false},
    {226, "AltLeft", 0x38, false},
    {44, "Space", 0x39, false},
    {57, "CapsLock", 0x3A, false},
    {58, "F1", 0x3B, false},
    {59, "F2", 0x3C, false},
    {60, "F3", 0x3D, false},
    {61, "F4", 0x3E, false},
    {62, "F5", 0x3F, false},
    {63, "F6", 0x40, false},
    {64, "F7", 0x41, false},
    {65, "F8", 0x42, false},
    {66, "F9", 0x43, false},
    {67, "F10", 0x44, false},
    {83, "NumLock", 0x45, false},
    {71, "ScrollLock", 0x46, false},
    {95, "Numpad7", 0x47, false},
    {96, "Numpad8", 0x48, false},
    {97, "Numpad9", 0x49, false},
    {86, "NumpadSubtract", 0x4A, false},
    {92, "Numpad4", 0x4B, false},
    {93, "Numpad5", 0x4C, false},
    {94, "Numpad6", 0x4D, false},
    {87, "NumpadAdd", 0x4E, false},
    {89, "Numpad1", 0x4F, false},
    {90, "Numpad2", 0x50, false},
    {91, "Numpad3", 0x51, false},
    {98, "Numpad0", 0x52, false},
    {99, "NumpadDecimal", 0x53, false},
    {100, "IntlBackslash", 0x56, false},
    {68, "F11", 0x57, false},
    {69, "F12", 0x58, false},
    {136, "KanaMode", 0x70, false},
    {135, "IntlRo", 0x73, false},
    {138, "Convert", 0x79, false},
    {139, "NonConvert", 0x7B, false},
    {137, "IntlYen", 0x7D, false},
    // The extended block: the prefix, then the code of the key it doubles.
    {88, "NumpadEnter", 0x1C, true},
    {228, "ControlRight", 0x1D, true},
    {84, "NumpadDivide", 0x35, true},
    {230, "AltRight", 0x38, true},
    {74, "Home", 0x47, true},
    {82, "ArrowUp", 0x48, true},
    {75, "PageUp", 0x49, true},
    {80, "ArrowLeft", 0x4B, true},
    {79, "ArrowRight", 0x4D, true},
    {77, "End", 0x4F, true},
    {81, "ArrowDown", 0x50, true},
    {78, "PageDown", 0x51, true},
    {73, "Insert", 0x52, true},
    {76, "Delete", 0x53, true},
    {227, "MetaLeft", 0x5B, true},
    {231, "MetaRight", 0x5C, true},
    {101, "ContextMenu", 0x5D, true},
};

// Counted from the table itself, so a row can be added or removed without another change here.
constexpr std::size_t tableSize = sizeof(table) / sizeof(table[0]);

}  // namespace

std::size_t keyCount() {
  return tableSize;
}

// `index` must be below keyCount(): there is no check here, and the lookups' not-found value would
// read past the table. The reference stays valid for the whole run.
const KeyPosition& keyAt(std::size_t index) {
  return table[index];
}

// Goes through the rows one by one, so they need not be sorted by usage.
std::size_t keyIndexOfUsage(uint16_t usbUsage) {
  for (std::size_t i = 0; i < tableSize; ++i)
    if (table[i].usbUsage == usbUsage) return i;
  return tableSize;
}

std::size_t keyIndexOfWebCode(std::string_view code) {
  // The ISO key's row has an empty browser code, so without this test an empty `code` would find
  // that key.
  if (code.empty()) return tableSize;
  for (std::size_t i = 0; i < tableSize; ++i)
    if (table[i].webCode == code) return i;
  return tableSize;
}

// A release is the make code with bit 7 set, and the prefix is the same both ways. ArrowUp, make
// code 0x48, gives E0 48 when pressed and E0 C8 when released; Escape gives 01 and 81.
KeyBytes setOneBytes(std::size_t index, bool pressed) {
  if (index >= tableSize) return {};
  const KeyPosition& key = table[index];
  KeyBytes out;
  // `count` is both the next free place and the final length; prefix and code together just fill
  // the two bytes.
  if (key.extended) out.bytes[out.count++] = prefix;
  out.bytes[out.count++] = static_cast<uint8_t>(pressed ? key.make : key.make | 0x80);
  return out;
}

// Shifts the axis to 0 to 65535, then scales it, rounding down. With a full deflection of 2000
// reads, -32768 gives 0, 0 gives 65536000 / 65535 = 1000, and 32767 gives 2000. Multiplying first
// matters, as dividing first would leave 0 for nearly every position; the product stays near 131
// million, well within 32 bits.
uint16_t stickReads(int16_t axis) {
  return static_cast<uint16_t>((static_cast<int32_t>(axis) + 32768) *
                               platform::GamePort::fullDeflectionReads / 65535);
}

}  // namespace hosts
