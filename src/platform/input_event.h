// One input event as it reaches the devices: a keyboard byte, a stick position, buttons.
#pragma once

#include <cstdint>

namespace platform {

struct InputEvent {
  enum class Kind : uint8_t { key, stick, buttons };

  uint32_t tick = 0;
  Kind kind = Kind::key;
  uint8_t byte = 0;  // key: a raw set-1 byte as the keyboard controller delivers it
  // stick: how many game-port reads each axis bit of stick 1 stays set after the one-shots
  // are fired (GamePort::centreReads at rest, GamePort::noSignal for a stick not answering).
  uint16_t x = 0;
  uint16_t y = 0;
  // buttons: buttons 1 and 2 of stick 1, true while pressed.
  bool button1 = false;
  bool button2 = false;

  friend bool operator==(const InputEvent&, const InputEvent&) = default;
};

}  // namespace platform
