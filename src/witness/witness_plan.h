// The witness's walk: the fewest frames of arrow keys that bring the hero from where he stands
// to a place where a goal holds, each move made as the engine makes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "actors/actor.h"
#include "actors/world.h"

namespace witness {

// Where an actor stands: its room's top-left map cell and its box inside the room.
struct Spot {
  int16_t roomCol = 0, roomRow = 0, x = 0, y = 0;
  friend bool operator==(const Spot&, const Spot&) = default;
};
Spot spotOf(const actors::Actor& a);
// An actor standing on `s`, to test touches and moves with.
actors::Actor actorAt(Spot s);

// An arrow held for one frame: the hero's one 4-pixel step that way.
enum class Arrow : uint8_t { right, left, down, up };

struct Move {
  Arrow arrow;
  Spot to;  // where the hero stands after it
};

// The moves from `from` to the first spot where `goal` holds, one frame each, over the map
// `world` sees now: each the hero's tryMove, so room edges, walls and his probe are the
// engine's own. Empty when `from` is a goal already; nothing when no goal can be reached
// within `maxSpots` spots looked at.
std::optional<std::vector<Move>> shortestWalk(const actors::World& world, Spot from,
                                              const std::function<bool(Spot)>& goal,
                                              std::size_t maxSpots = 4000000);

}  // namespace witness
