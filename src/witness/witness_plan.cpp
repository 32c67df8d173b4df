// The witness's walk: a breadth-first search over the hero's places, a frame a step.
#include "witness/witness_plan.h"

#include <algorithm>
#include <deque>
#include <unordered_map>

namespace witness {
namespace {

// Packs a spot's four 16-bit fields into one key, by which shortestWalk remembers the places it
// has reached. The search tries the arrows on a temporary actor at each place, stores how each new
// place was entered, and follows those links back from the goal.
uint64_t keyOf(Spot s) {
  // Without the uint16_t casts a negative field, such as x = -2, would sign-extend over the fields
  // above it.
  return (static_cast<uint64_t>(static_cast<uint16_t>(s.roomCol)) << 48) |
         (static_cast<uint64_t>(static_cast<uint16_t>(s.roomRow)) << 32) |
         (static_cast<uint64_t>(static_cast<uint16_t>(s.x)) << 16) |
         static_cast<uint64_t>(static_cast<uint16_t>(s.y));
}

}  // namespace

Spot spotOf(const actors::Actor& a) {
  return {a.roomCol, a.roomRow, a.x, a.y};
}

actors::Actor actorAt(Spot s) {
  return actors::Actor(0, s.roomCol, s.roomRow, s.x, s.y);
}

std::optional<std::vector<Move>> shortestWalk(const actors::World& world, Spot from,
                                              const std::function<bool(Spot)>& goal,
                                              std::size_t maxSpots) {
  if (goal(from)) return std::vector<Move>{};
  struct Back {
    Spot from;
    Arrow arrow;
  };
  std::unordered_map<uint64_t, Back> came;
  // Entered beforehand, the start is never reached anew, so the walk back ends there and its arrow
  // goes unread.
  came.emplace(keyOf(from), Back{from, Arrow::right});
  std::deque<Spot> todo{from};
  // Right, left, down, up: a fixed order, so the same map gives the same walk.
  constexpr Arrow arrows[4] = {Arrow::right, Arrow::left, Arrow::down, Arrow::up};
  constexpr int16_t step = actors::stepPixels;
  // Checked once per spot taken, so up to three spots beyond maxSpots may be stored.
  while (!todo.empty() && came.size() < maxSpots) {
    const Spot s = todo.front();
    todo.pop_front();
    for (const Arrow a : arrows) {
      // A new actor for each arrow, because a successful tryMove changes its position.
      actors::Actor hero = actorAt(s);
      const bool horizontal = a == Arrow::right || a == Arrow::left;
      const auto d = static_cast<int16_t>(a == Arrow::right || a == Arrow::down ? step : -step);
      if (!hero.tryMove(world, horizontal ? d : int16_t{0}, horizontal ? int16_t{0} : d)) continue;
      const Spot n = spotOf(hero);
      // The first arrival took the fewest frames, so later ones are dropped.
      if (!came.emplace(keyOf(n), Back{s, a}).second) continue;
      if (goal(n)) {
        std::vector<Move> walk;
        for (Spot at = n; !(at == from);) {
          const Back& b = came.at(keyOf(at));
          walk.push_back({b.arrow, at});
          at = b.from;
        }
        std::reverse(walk.begin(), walk.end());
        return walk;
      }
      todo.push_back(n);
    }
  }
  return std::nullopt;
}

}  // namespace witness
