// What the actors see of the engine around them, as plain values: the map, the controls of
// this frame, the frame state the driver owns, the runtime's random draw, and the drawing
// calls. A fatal error they raise as every part of the engine does (core::raiseRuntimeError).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "actors/draw_order.h"
#include "core/far_ptr.h"
#include "core/runtime_error.h"
#include "input/key_table.h"

namespace graphics {
class SpriteLibrary;
class Text;
}  // namespace graphics

namespace actors {

class Actor;
class LabelCache;

// The controls as the hero reads them in one frame: the keys held down and the joystick
// tests, taken by the driver after the frame's joystick measurement. With no stick attached
// every joystick test is false.
struct Controls {
  input::KeyTable keyTable;
  bool joystickUp = false;
  bool joystickDown = false;
  bool joystickLeft = false;
  bool joystickRight = false;
  bool joystickButton1 = false;
};

// The state of the frame loop that the actors share with the driver.
struct FrameState {
  // Actors 1 to drawCount are drawn: all but the boomerang, and it too while it flies (the
  // demo's 3 and 4).
  uint8_t drawCount = 3;
  int16_t currentRoomCol = -1;  // the room on screen: the hero's room as the frame began;
  int16_t currentRoomRow = 0;   // -1 matches no room, so the first frame draws one
};

// The actors' one window on the engine. The driver owns one and fills it at start-up (the
// map, the boomerang, the runtime calls, the drawing modules), then refreshes `controls` every
// frame before the actors think; a test fills one from a hand-made map. The pointers are not
// owned and must stay valid while an actor thinks or draws with this world.
struct World {
  // The 260 x 220 tile numbers of the map, cell (c, r) at 260r + c. Read only.
  const uint8_t* levelMap = nullptr;
  Controls controls;
  FrameState frame;
  // The boomerang is the table's last actor, `boomerangIndex` (4 in the demo's world): it
  // never thinks, the hero's think flies it. drawCount is boomerangIndex while it flies and
  // one less otherwise.
  Actor* boomerang = nullptr;
  uint8_t boomerangIndex = 4;
  // A uniform draw in 0 .. bound - 1 from the runtime's generator, which is never seeded.
  std::function<uint16_t(uint16_t bound)> random;

  // What drawActors draws with; thinking needs none of them. The sprite library's origin and
  // the text settings are the driver's to set.
  graphics::SpriteLibrary* sprites = nullptr;
  graphics::Text* text = nullptr;
  // Where the labels are kept between frames, when set; drawn afresh each frame when not.
  LabelCache* labels = nullptr;
  DrawOrder drawOrder;  // refilled by every drawActors
  // Actors a world's events have hidden, by index: neither drawn nor thinking. None in a
  // world without events.
  std::array<bool, 65> hidden{};

  // A cell of the map is a wall when its tile number is 10 or more. A cell outside the map
  // counts as a wall, so that no probe ever reads outside it.
  bool isWall(int col, int row) const;
};

}  // namespace actors
