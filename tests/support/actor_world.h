// A world for actor tests: a map of free floor with walls where a case puts them, the
// controls, random draws a case may script, and a fatal error that throws.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "actors/actor.h"
#include "actors/world.h"
#include "hosts/headless/headless_host.h"
#include "input/joystick.h"
#include "input/keyboard.h"
#include "platform/machine.h"

namespace testing_support {

// What the world's fatal-error call throws.
struct FatalError {
  core::RuntimeError error;
  core::FarPtr site;
};

// Cases play in the room whose top-left cell is (13, 11), away from the map's edges.
inline constexpr int16_t testRoomCol = 13;
inline constexpr int16_t testRoomRow = 11;

class ActorWorld {
 public:
  ActorWorld() {
    joystick.calibrateJoystick();  // no stick: every test false
    world = {
        .levelMap = map.data(),
        .keyTable = &keyTable,
        .joystick = &joystick,
        .random =
            [this](uint16_t bound) {
              bounds.push_back(bound);
              if (draws.empty()) return machine.runtime().random(bound);
              const uint16_t r = draws.front();
              draws.pop_front();
              return r;
            },
        .fatal =
            [](core::RuntimeError error, core::FarPtr site) {
              throw FatalError{error, site};
            },
        .boomerang = &boomerang,
        .drawCount = &drawCount,
        .currentRoomCol = &currentRoomCol,
        .currentRoomRow = &currentRoomRow,
    };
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

  std::vector<uint8_t> map = std::vector<uint8_t>(260 * 220, 1);
  input::KeyTable keyTable;
  hosts::HeadlessHost host;
  platform::Machine machine{host};
  input::Joystick joystick{machine};
  // Draws handed out first, in order; after them the runtime's generator. Every bound asked
  // for is kept.
  std::deque<uint16_t> draws;
  std::vector<uint16_t> bounds;
  uint8_t drawCount = 3;
  int16_t currentRoomCol = testRoomCol;
  int16_t currentRoomRow = testRoomRow;
  actors::Actor boomerang{25, 0, 0, 0, 0};
  actors::World world;
};

}  // namespace testing_support
