// What the actors may reach of the engine around them: the map, the controls, the runtime's
// random draw and fatal error, and the frame state they share with the driver.
#pragma once

#include <cstdint>
#include <functional>

#include "core/far_ptr.h"
#include "core/runtime_error.h"
#include "input/joystick.h"
#include "input/keyboard.h"

namespace graphics {
class SpriteLibrary;
class Text;
}  // namespace graphics

namespace actors {

class Actor;
class DrawOrder;

// The actors' one window on the engine. The driver fills one at start-up from its own modules
// and state; a test fills one from a hand-made map. Nothing here is owned: every pointer must
// stay valid for as long as an actor thinks with this world, and none may be null then.
struct World {
  // The 260 x 220 tile numbers of the map, cell (c, r) at 260r + c. Read only.
  const uint8_t* levelMap = nullptr;
  // The keys held down, as the keyboard service keeps them.
  const input::KeyTable* keyTable = nullptr;
  // The joystick tests; with no stick attached every one of them is false.
  const input::Joystick* joystick = nullptr;
  // A uniform draw in 0 .. bound - 1 from the runtime's generator, which is never seeded.
  std::function<uint16_t(uint16_t bound)> random;
  // Ends the program with a fatal runtime error reported at code address `site`. Must not
  // return (the runtime unwinds to the program entry).
  std::function<void(core::RuntimeError error, core::FarPtr site)> fatal;

  // Shared with the driver, which owns them.
  Actor* boomerang = nullptr;               // actor 4: flown by the hero's think
  uint8_t* drawCount = nullptr;             // 3, or 4 while the boomerang flies
  const int16_t* currentRoomCol = nullptr;  // the room on screen: the hero's room as the
  const int16_t* currentRoomRow = nullptr;  // frame began

  // What drawActors draws with; thinking needs none of them. The sprite library's origin and
  // the text settings are the driver's to set.
  graphics::SpriteLibrary* sprites = nullptr;
  graphics::Text* text = nullptr;
  DrawOrder* drawOrder = nullptr;

  // A cell of the map is a wall when its tile number is 10 or more. A cell outside the map
  // counts as a wall, so that no probe ever reads outside it.
  bool isWall(int col, int row) const;

  // Calls `fatal`; throws std::logic_error should it ever return.
  [[noreturn]] void fatalError(core::RuntimeError error, core::FarPtr site) const;
};

}  // namespace actors
