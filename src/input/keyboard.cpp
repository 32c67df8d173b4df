// The keyboard service.
#include "input/keyboard.h"

#include "platform/machine.h"

namespace input {

void Keyboard::keyboardHandler() {
  const uint8_t b = machine_.inb(platform::KeyboardController::dataPort);
  const uint8_t control = machine_.inb(platform::KeyboardController::controlPort);
  machine_.outb(platform::KeyboardController::controlPort, control | 0x80);
  machine_.outb(platform::KeyboardController::controlPort, control);
  // No byte is special: the prefixes 0xE0 and 0xE1 land as breaks of entries 0x60 and 0x61,
  // so an extended key drives its base key's entry. 0x00 and 0x80 name no entry.
  if ((b & 0x7F) != 0) keyTable[b & 0x7F] = (b & 0x80) ? 0 : KeyTable::down;
  machine_.outb(platform::Pic::commandPort, platform::Pic::nonSpecificEoi);
}

}  // namespace input
