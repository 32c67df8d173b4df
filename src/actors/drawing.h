// Actor drawing: the depth sort, the sprites and the outlined speech labels.
#pragma once

#include <cstdint>
#include <string_view>

#include "actors/actor_table.h"
#include "actors/draw_order.h"
#include "actors/world.h"
#include "core/short_string.h"
#include "graphics/text.h"

namespace actors {

// Frame coordinates of the room view's edges, which the labels are clamped to: its left
// column, its top row, and the first column right of it.
inline constexpr int16_t labelLeft = 5;
inline constexpr int16_t labelTop = 8;
inline constexpr int16_t labelRightEnd = 213;
// Palette indices of a label's outline: diagonal neighbours, then the four sides over them.
inline constexpr uint8_t outlineDiagonalColour = 8;
inline constexpr uint8_t outlineSideColour = 0;

// The depth key an actor gets once it has been sorted: roomRow x 176 + y, so that within a
// room the actor higher on the screen is drawn first.
int32_t depthKeyOf(const Actor& actor);

// The sprite an actor shows: spriteBase + 3 x facing + |animStep - 1|, so standing still
// (animStep 0) shows the middle frame of its facing and walking cycles middle, first,
// middle, last. Wraps to 16 bits, as drawSprite takes it.
uint16_t spriteNumber(const Actor& actor);

// Where drawLabel puts a label `width` pixels wide for an actor at (x, y), in frame
// coordinates: centred about x + 8, 5 rows above y, then pushed right to the room view's
// left edge, left to its right edge (which wins for a label wider than the room view) and
// down to its top edge. There is no clamp at the bottom.
struct LabelPlace {
  int16_t x = 0;
  int16_t y = 0;
};
LabelPlace labelPlace(int16_t x, int16_t y, uint16_t width);

// Draws the actors 1 to drawCount that stand in the room on screen, back to front: sorts
// them by the keys their records hold (last frame's keys, or the constructor's on the first
// frame), gives each its new key, and draws each one in the current room with its sprite and,
// when it has speech, its label, revealed one character further each time it is drawn. A
// hidden actor is sorted and keyed but not drawn.
// Needs world's sprites and text, and its frame state's drawCount (1 to 64) and room; draws
// through the sprite library's origin and into the text surface as the driver set them. With
// world's label cache, the labels come from it, to the same pixels.
void drawActors(ActorTable& actors, World& world);

// One partition of the depth sort over positions lo to hi (1 <= lo, hi <= 64) with the middle
// position's key as pivot. The key at position p is actors[p].depthKey, the record with index
// p, not the one drawOrder[p] names: an exchange of positions swaps both those keys and the
// drawOrder entries, and positions with equal keys are never exchanged. Returns where the
// scans stopped: i, the start of the upper part, and j, the end of the lower part.
struct PartitionEnds {
  int16_t i = 0;
  int16_t j = 0;
};
PartitionEnds partitionDepth(ActorTable& actors, DrawOrder& drawOrder, int16_t lo, int16_t hi);

// Quicksorts positions lo to hi (1 <= lo, hi <= 64) by their keys, as partitionDepth holds
// them, calling itself on the two parts of each partition. With drawOrder starting as 1 to n,
// it ends naming the actors from the smallest key to the largest, and the records' keys then
// ascend by position until drawActors rewrites them.
void sortDepth(ActorTable& actors, DrawOrder& drawOrder, int16_t lo, int16_t hi);

// Draws `text` in `colour` at the place labelPlace gives for an actor at (x, y), with a
// one-pixel outline: the four diagonal copies in dark grey, then the four side copies in black,
// then the text itself. Leaves renderer's textInk at `colour`; expects its textPaper at 255.
// A label wider than the room view is cut at the frame's left edge (drawText drops what falls
// outside).
void drawLabel(graphics::Text& renderer, int16_t x, int16_t y, uint8_t colour,
               std::string_view text);
// drawLabel's drawing at the place labelPlace gave: the diagonal copies of `text` from (at.x,
// at.y) in inks.diagonal, the side copies over them in inks.side, then the text in inks.text,
// which textInk is left at.
struct LabelInks {
  uint8_t diagonal = outlineDiagonalColour;
  uint8_t side = outlineSideColour;
  uint8_t text = 0;
};
void drawLabelAt(graphics::Text& renderer, LabelPlace at, LabelInks inks, std::string_view text);

}  // namespace actors
