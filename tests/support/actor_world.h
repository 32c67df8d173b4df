// A world for actor tests: a map of free floor with walls where a case puts them, the
// controls, random draws a case may script, and a fatal error that throws. No machine.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "actors/actor.h"
#include "actors/world.h"
#include "input/key_table.h"

namespace testing_support {

// What a fatal error in the actors throws: the runtime's termination, caught by Runtime::run
// in the program, by the test here.
using FatalError = core::Termination;

// Cases play in the room whose top-left cell is (13, 11), away from the map's edges.
inline constexpr int16_t testRoomCol = 13;
inline constexpr int16_t testRoomRow = 11;

class ActorWorld {
 public:
  ActorWorld() {
    world.levelMap = map.data();
    world.random = [this](uint16_t bound) {
      bounds.push_back(bound);
      if (draws.empty()) return fallbackDraw(bound);
      const uint16_t r = draws.front();
      draws.pop_front();
      return r;
    };
    world.boomerang = &boomerang;
    world.frame.currentRoomCol = testRoomCol;
    world.frame.currentRoomRow = testRoomRow;
  }
  ActorWorld(const ActorWorld&) = delete;
  ActorWorld& operator=(const ActorWorld&) = delete;

  uint8_t& cell(int col, int row) { return map[static_cast<std::size_t>(row) * 260 + col]; }
  // A wall in cell (c, r) of the test room.
  void wall(int c, int r, uint8_t tile = 10) { cell(testRoomCol + c, testRoomRow + r) = tile; }
  // Walls in cells (c0..c1, r0..r1) of the test room.
  void walls(int c0, int r0, int c1, int r1) {
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c) wall(c, r);
  }
  // Walls around the test room (its outermost cells).
  void wallBorder() {
    walls(0, 0, 12, 0);
    walls(0, 10, 12, 10);
    walls(0, 0, 0, 10);
    walls(12, 0, 12, 10);
  }

  // This frame's controls, as the driver hands them over.
  actors::Controls& controls() { return world.controls; }
  actors::FrameState& frame() { return world.frame; }

  std::vector<uint8_t> map = std::vector<uint8_t>(260 * 220, 1);
  // Draws handed out first, in order; after them a fixed generator of the same kind as the
  // runtime's. Every bound asked for is kept.
  std::deque<uint16_t> draws;
  std::vector<uint16_t> bounds;
  actors::Actor boomerang{25, 0, 0, 0, 0};
  actors::World world;

 private:
  uint16_t fallbackDraw(uint16_t bound) {
    seed_ = seed_ * 1664525u + 1013904223u;
    return static_cast<uint16_t>((static_cast<uint64_t>(seed_) * bound) >> 32);
  }
  uint32_t seed_ = 0;
};

}  // namespace testing_support
