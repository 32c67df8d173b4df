// The finish check on a quest of 64 actors, 64 flags and 100 events, beside the map check of
// the same map.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "authoring/finish_check.h"
#include "authoring/world_check.h"
#include "driver/world_file.h"

namespace {

using driver::Action;
using driver::ActionKind;
using driver::ConditionNode;
using driver::ConditionOp;
using driver::TriggerKind;

constexpr int columns = 260, rows = 220, rooms = 20, figures = 62;

// Twenty rooms in a row, each shut from the next by a two-cell door. Figure k stands in room
// k * 20 / 62 and gives flag k to the hero who has flag k - 1; the door out of a room opens
// for the flag of its last figure. Four cells of the first room turn flags 62 and 63 on and
// off, fourteen cells along the way each add a coin, and the last room's exit ends the game
// for flag 61, three coins, flag 62 on and flag 63 off: a chain of 62 touches through 19
// doors, with 16 states of the side flags and coins at each link where the hero can still get
// back to the first room.
struct Quest {
  std::vector<uint8_t> map = std::vector<uint8_t>(columns * rows, 10);
  driver::WorldFile world;

  Quest() {
    for (int room = 0; room < rooms; ++room) {
      for (int r = 1; r <= 9; ++r)
        for (int c = 1; c <= 11; ++c)
          map[static_cast<std::size_t>(r * columns + room * 13 + c)] = 1;
    }
    world.version = driver::worldLogicVersion;
    auto at = [](int col, int row) {
      return driver::WorldActor{.roomCol = static_cast<int16_t>(col / 13 * 13),
                                .roomRow = static_cast<int16_t>(row / 11 * 11),
                                .x = static_cast<int16_t>(col % 13 * 16),
                                .y = static_cast<int16_t>(row % 11 * 16)};
    };
    driver::WorldActor hero = at(1, 5);
    hero.type = actors::ActorType::playerActor;
    world.actors.push_back(hero);
    std::vector<int> lastIn(rooms, -1);
    for (int k = 0; k < figures; ++k) {
      const int room = k * rooms / figures;
      driver::WorldActor a = at(room * 13 + 2 + 3 * (k % 3), 3 + 3 * (k % 2));
      // A third stand, a third walk to and fro, a third wander.
      a.script = k % 3 == 0 ? "\"hello\"" : k % 3 == 1 ? "2r2l" : "";
      a.name = "figure" + std::to_string(k);
      world.actors.push_back(a);
      lastIn[static_cast<std::size_t>(room)] = k;
    }
    world.actors.push_back(at(0, 0));  // the boomerang
    auto& logic = world.logic;
    for (int f = 0; f < 64; ++f) logic.flags.push_back({"f" + std::to_string(f), 0});
    logic.counters.push_back({"coins", 0});
    auto flagIs = [](int f, int v) {
      return ConditionNode{.op = ConditionOp::equal,
                           .variable = static_cast<uint8_t>(f),
                           .value = static_cast<uint8_t>(v)};
    };
    auto cells = [](int col, int row) {
      return driver::Trigger{.kind = TriggerKind::enterCells,
                             .col0 = static_cast<int16_t>(col),
                             .row0 = static_cast<int16_t>(row),
                             .col1 = static_cast<int16_t>(col),
                             .row1 = static_cast<int16_t>(row)};
    };
    for (int k = 0; k < figures; ++k) {
      driver::WorldEvent e{
          .trigger = {.kind = TriggerKind::touch, .actor = static_cast<uint8_t>(k + 2)}};
      if (k > 0) e.condition = {flagIs(k - 1, 1)};
      e.actions = {
          {.kind = ActionKind::say, .actor = static_cast<uint8_t>(k + 2), .lines = {"Take it"}},
          {.kind = ActionKind::setFlag, .variable = static_cast<uint8_t>(k)}};
      logic.events.push_back(e);
    }
    for (int room = 0; room + 1 < rooms; ++room) {
      const int door = room * 13 + 12;
      for (int c : {door, door + 1}) map[static_cast<std::size_t>(5 * columns + c)] = 11;
      driver::WorldEvent e{.trigger = cells(door - 1, 5),
                           .condition = {flagIs(lastIn[static_cast<std::size_t>(room)], 1)}};
      for (int c : {door, door + 1})
        e.actions.push_back(
            {.kind = ActionKind::setCell, .amount = 1, .col = static_cast<int16_t>(c), .row = 5});
      logic.events.push_back(e);
    }
    for (int side = 0; side < 4; ++side)
      logic.events.push_back(
          {.trigger = cells(3 + 2 * side, 8),
           .actions = {{.kind = side % 2 == 0 ? ActionKind::setFlag : ActionKind::clearFlag,
                        .variable = static_cast<uint8_t>(62 + side / 2)}}});
    for (int coin = 0; coin < 14; ++coin)
      logic.events.push_back(
          {.trigger = cells(coin * 13 + 6, 9),
           .actions = {{.kind = ActionKind::addCounter, .variable = 0, .amount = 1}}});
    logic.events.push_back(
        {.trigger = cells((rooms - 1) * 13 + 10, 5),
         .condition = {{.op = ConditionOp::both},
                       flagIs(61, 1),
                       {.op = ConditionOp::both},
                       {.op = ConditionOp::atLeast, .counter = true, .variable = 0, .value = 3},
                       {.op = ConditionOp::both},
                       flagIs(62, 1),
                       flagIs(63, 0)},
         .actions = {{.kind = ActionKind::endGame, .lines = {"The end"}}}});
    if (logic.events.size() != 100) throw std::logic_error("the quest has 100 events");
    // What the reader refuses, the bench refuses too.
    world = driver::parseWorldFile(driver::encodeWorldFile(world));
  }
};

const Quest& quest() {
  static const Quest q;
  return q;
}

void finishCheck(benchmark::State& state) {
  const Quest& q = quest();
  std::size_t states = 0;
  for (auto _ : state) {
    const authoring::FinishResult r = authoring::checkFinish(q.world, q.map);
    if (!r.finishable || r.bounded) throw std::runtime_error("the quest should be finishable");
    states = r.states;
    benchmark::DoNotOptimize(r.walkthrough.data());
  }
  state.counters["states"] = static_cast<double>(states);
}
BENCHMARK(finishCheck)->Unit(benchmark::kMillisecond);

// The map's own checks (its walls, openings and rooms reached on foot), for scale.
void mapCheck(benchmark::State& state) {
  const Quest& q = quest();
  const std::vector<uint32_t> tiles(q.map.begin(), q.map.end());
  for (auto _ : state) {
    const authoring::CheckReport r = authoring::checkWorld(tiles, columns, rows);
    benchmark::DoNotOptimize(r.faultCount());
  }
}
BENCHMARK(mapCheck)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
