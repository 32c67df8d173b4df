// Actor drawing: the depth sort, the sprites and the outlined speech labels.
#include "actors/drawing.h"

#include <cstdlib>
#include <utility>

#include "actors/label_cache.h"
#include "graphics/level.h"
#include "graphics/sprite_library.h"

namespace actors {

int32_t depthKeyOf(const Actor& actor) {
  return int32_t{actor.roomRow} * graphics::roomRows * boxPixels + actor.y;
}

uint16_t spriteNumber(const Actor& actor) {
  return static_cast<uint16_t>(actor.spriteBase + 3 * actor.facing + std::abs(actor.animStep - 1));
}

LabelPlace labelPlace(int16_t x, int16_t y, uint16_t width) {
  const int w = width;
  int lx = x - (w / 2 - boxPixels / 2);
  int ly = y - 5;
  // In this order, so that a label wider than the room view ends at its right edge. The clamps
  // hold the text, not its outline: at the left clamp the outline sits in column 4, at the
  // right one in column 213, just outside the room view, as it always has.
  if (lx < labelLeft) lx = labelLeft;
  if (lx + w > labelRightEnd) lx = labelRightEnd - w;
  if (ly < labelTop) ly = labelTop;
  return {static_cast<int16_t>(lx), static_cast<int16_t>(ly)};
}

void drawActors(ActorTable& actors, World& world) {
  DrawOrder& drawOrder = world.drawOrder;
  const int16_t n = world.frame.drawCount;
  for (int16_t p = 1; p <= n; ++p) drawOrder[p] = static_cast<uint8_t>(p);
  sortDepth(actors, drawOrder, 1, n);
  for (int16_t k = 1; k <= n; ++k) {
    Actor& actor = actors[drawOrder[k]];
    // Every actor taking part gets its key, in the room on screen or not.
    actor.depthKey = depthKeyOf(actor);
    // A hidden actor keeps its place in the sort, so the others' order is what it would be.
    if (world.hidden[drawOrder[k]]) continue;
    if (actor.roomCol != world.frame.currentRoomCol || actor.roomRow != world.frame.currentRoomRow)
      continue;
    world.sprites->drawSprite(spriteNumber(actor), static_cast<uint16_t>(actor.x),
                              static_cast<uint16_t>(actor.y));
    if (actor.speech.empty()) continue;
    if (actor.speechShown < actor.speech.length()) ++actor.speechShown;
    const std::string_view shown = actor.speech.view().substr(0, actor.speechShown);
    if (world.labels) {
      world.labels->draw(drawOrder[k], *world.text, actor.x, actor.y, actor.speechColor, shown);
    } else {
      drawLabel(*world.text, actor.x, actor.y, actor.speechColor, shown);
    }
  }
}

PartitionEnds partitionDepth(ActorTable& actors, DrawOrder& drawOrder, int16_t lo, int16_t hi) {
  auto key = [&actors](int16_t p) -> int32_t& { return actors[static_cast<uint8_t>(p)].depthKey; };
  int16_t i = lo;
  int16_t j = hi;
  const int32_t pivot = key(static_cast<int16_t>((lo + hi) / 2));
  do {
    while (key(i) < pivot) ++i;
    while (key(j) > pivot) --j;
    if (i <= j) {
      // Equal keys stay where they are, and so do their drawOrder entries.
      if (key(i) != key(j)) {
        std::swap(key(i), key(j));
        std::swap(drawOrder[i], drawOrder[j]);
      }
      ++i;
      --j;
    }
  } while (i <= j);
  return {i, j};
}

void sortDepth(ActorTable& actors, DrawOrder& drawOrder, int16_t lo, int16_t hi) {
  const PartitionEnds ends = partitionDepth(actors, drawOrder, lo, hi);
  if (lo < ends.j) sortDepth(actors, drawOrder, lo, ends.j);
  if (ends.i < hi) sortDepth(actors, drawOrder, ends.i, hi);
}

void drawLabel(graphics::Text& renderer, int16_t x, int16_t y, uint8_t colour,
               std::string_view text) {
  drawLabelAt(renderer, labelPlace(x, y, renderer.textWidth(text)), {.text = colour}, text);
}

void drawLabelAt(graphics::Text& renderer, LabelPlace at, LabelInks inks, std::string_view text) {
  // Positions go to the text renderer as 16-bit values; it reads the column as signed, so a
  // label pushed left of the frame is cut there.
  renderer.textInk = inks.diagonal;
  renderer.drawRing(at.x, at.y, text, graphics::Text::Ring::diagonal);
  renderer.textInk = inks.side;
  renderer.drawRing(at.x, at.y, text, graphics::Text::Ring::side);
  renderer.textInk = inks.text;
  renderer.drawText(static_cast<uint16_t>(at.x), static_cast<uint16_t>(at.y), text);
}

}  // namespace actors
