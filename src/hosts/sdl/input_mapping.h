// Desktop keys as the PC sees them: SDL's key positions through the hosts' one scan code table.
#pragma once

#include <SDL_scancode.h>

#include "hosts/common/input/set_one_keys.h"

namespace hosts {

// SDL's scancodes are the keys' USB HID usages, by which the table knows them.
inline std::size_t keyIndexOf(SDL_Scancode scancode) {
  return keyIndexOfUsage(static_cast<uint16_t>(scancode));
}
inline KeyBytes setOneBytes(SDL_Scancode scancode, bool pressed) {
  return setOneBytes(keyIndexOf(scancode), pressed);
}

}  // namespace hosts
