// The actor record and the base actor type: movement by steps with room changes and tile
// collision, and the script interpreter, with the decisions they are made of.
#pragma once

#include <cstdint>

#include "actors/script_reader.h"
#include "actors/world.h"
#include "core/short_string.h"

namespace actors {

// Values of `facing`: the direction an actor looks, and the wall follower walks.
namespace direction {
inline constexpr int16_t down = 0;
inline constexpr int16_t left = 1;
inline constexpr int16_t up = 2;
inline constexpr int16_t right = 3;
}  // namespace direction

// Geometry of an actor inside its room, in pixels.
inline constexpr int16_t stepPixels = 4;  // one pending step
inline constexpr int16_t boxPixels = 16;  // the actor's box, and one cell
inline constexpr int16_t roomMaxX = 192;  // 208 - 16: the box's last x inside the room
inline constexpr int16_t roomMaxY = 160;  // 176 - 16
// The rooms at the map's far edges: a room change beyond them is refused.
inline constexpr int16_t lastRoomCol = 247;  // 260 - 13
inline constexpr int16_t lastRoomRow = 209;  // 220 - 11

// A move of `pixels` along `facing`; (0, 0) for a value that is no facing.
struct Delta {
  int16_t dx = 0;
  int16_t dy = 0;
};
Delta facingDelta(int16_t facing, int16_t pixels);

// The cells a box at (x, y) of its room collides with: only its lower half does, the columns
// of its left and right pixel columns and the rows of its middle and bottom pixel rows. Room
// cells, before the room's own map column and row are added.
struct ProbeCells {
  int colLeft = 0;
  int colRight = 0;
  int rowTop = 0;
  int rowBottom = 0;
};
constexpr ProbeCells probeCells(int x, int y) {
  return {x / boxPixels, (x + boxPixels - 1) / boxPixels, (y + boxPixels / 2) / boxPixels,
          (y + boxPixels - 1) / boxPixels};
}

class Actor {
 public:
  // The one constructor of every actor type. Sets the position and sprite set, leaves
  // everything else at its default and `depthKey` at roomCol + x, the key of the first
  // frame's sort. Looks at no map and checks nothing.
  Actor(int16_t spriteBase, int16_t roomCol, int16_t roomRow, int16_t x, int16_t y);

  // The behaviour, called once per frame by the driver. This type's own: the script, or a
  // random walk when the script is empty.
  virtual void think(World& world);

  // Turns the pending steps into at most one 4-pixel move down or up, then one right or left,
  // keeping `facing` and `animStep` up to date. A blocked axis loses its remaining steps.
  void applySteps(const World& world);

  // Moves by (dx, dy), one axis at a time: across the room edge into the neighbouring room
  // (placed just inside it, whatever lies there), or inside the room when the lower half of
  // the box lands on no wall. False, with nothing changed, when a wall blocks the move or the
  // room change would leave the map.
  bool tryMove(const World& world, int16_t dx, int16_t dy);

  // The record, field by field in its order and at its widths.
  int16_t spriteBase;
  int16_t facing = direction::down;
  int16_t animStep = 0;  // 0 to 3
  int16_t roomCol;       // map column of the room's top-left cell, a multiple of 13
  int16_t roomRow;       // map row of the room's top-left cell, a multiple of 11
  int16_t x;             // the box's top-left corner inside the room
  int16_t y;
  // The drawing's sort key, carried from one frame to the next. Wider than the other fields:
  // roomRow x 176 + y passes 32767 in the bottom rows of rooms (roomRow 187 and more).
  int32_t depthKey;
  int16_t stepsX = 0;  // pending steps of 4 pixels: + right, - left
  int16_t stepsY = 0;  // + down, - up
  core::ShortString speech;
  uint8_t speechShown = 0;  // characters of speech the label shows so far
  uint8_t speechColor = 15;
  core::ShortString script;
  uint8_t scriptPos = 0;   // current script character, from 1; 0 is before the first
  uint8_t scriptWait = 0;  // idle thinks still to pause
};

}  // namespace actors
