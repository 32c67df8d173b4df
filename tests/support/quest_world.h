// A small quest built in code, for the tests of the finish check and of its witness.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "authoring/event_notation.h"
#include "authoring/finish_check.h"
#include "driver/world_file.h"

namespace testing_support {

using driver::TriggerKind;

constexpr int questColumns = 260, questRows = 220;

// The quest: room (0, 0) with the hero and the keeper, a passage on row 5 whose cell (11, 5)
// is the door, room (1, 0) with the chest and the exit at cell (24, 5). A sealed closet, cell
// (22, 8), lies in room (1, 0) with walls all round; room (2, 0) is sealed too.
struct Quest {
  std::vector<uint8_t> map = std::vector<uint8_t>(questColumns * questRows, 10);
  // The actors between the hero and the boomerang, by name, at their cells.
  struct Figure {
    std::string name;
    int col, row;
    std::string script = "";
  };
  std::vector<Figure> figures = {{"keeper", 3, 3, "\"Hello\""}, {"chest", 20, 3, "\"A chest\""}};
  std::vector<std::string> flags = {"key", "gem"};
  std::vector<std::string> counters = {"coins"};
  struct Event {
    driver::Trigger trigger;
    std::string text;
    std::string self = "";
  };
  std::vector<Event> events = {
      {{.kind = TriggerKind::touch}, "if not key\nsay Take the key\nset key", "keeper"},
      {{.kind = TriggerKind::enterCells, .col0 = 10, .row0 = 5, .col1 = 10, .row1 = 5},
       "if key\ncell 11 5 1"},
      {{.kind = TriggerKind::touch}, "set gem\nadd coins 1\nhide self", "chest"},
      {{.kind = TriggerKind::enterCells, .col0 = 24, .row0 = 5, .col1 = 24, .row1 = 5},
       "if gem\nend You found the gem"},
  };

  Quest() {
    floor(1, 1, 10, 9);
    floor(11, 5, 13, 5);
    floor(14, 1, 24, 9);
    wall(11, 5);
    wall(21, 7, 23, 9);
    floor(22, 8, 22, 8);
    floor(27, 1, 37, 9);
  }
  void floor(int c0, int r0, int c1, int r1) { fill(c0, r0, c1, r1, 1); }
  void wall(int c0, int r0, int c1 = -1, int r1 = -1) {
    fill(c0, r0, c1 < 0 ? c0 : c1, r1 < 0 ? r0 : r1, 10);
  }
  void fill(int c0, int r0, int c1, int r1, uint8_t tile) {
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c) map[static_cast<std::size_t>(r * questColumns + c)] = tile;
  }
  Event& on(const std::string& self) {
    for (Event& e : events)
      if (e.self == self) return e;
    throw std::logic_error(self);
  }

  driver::WorldFile world() const {
    driver::WorldFile w;
    w.version = driver::worldLogicVersion;
    auto at = [](int col, int row) {
      return driver::WorldActor{.roomCol = static_cast<int16_t>(col / 13 * 13),
                                .roomRow = static_cast<int16_t>(row / 11 * 11),
                                .x = static_cast<int16_t>(col % 13 * 16),
                                .y = static_cast<int16_t>(row % 11 * 16)};
    };
    driver::WorldActor hero = at(2, 7);
    hero.type = actors::ActorType::playerActor;
    hero.name = "hero";
    w.actors.push_back(hero);
    authoring::NotationNames names;
    for (const Figure& f : figures) {
      driver::WorldActor a = at(f.col, f.row);
      a.name = f.name;
      a.script = f.script;
      names.actors[f.name] = static_cast<uint8_t>(w.actors.size() + 1);
      w.actors.push_back(a);
    }
    w.actors.push_back(at(0, 0));  // the boomerang
    for (const std::string& f : flags) {
      names.flags[f] = static_cast<uint8_t>(w.logic.flags.size());
      w.logic.flags.push_back({f, 0});
    }
    for (const std::string& c : counters) {
      names.counters[c] = static_cast<uint8_t>(w.logic.counters.size());
      w.logic.counters.push_back({c, 0});
    }
    for (const Event& e : events) {
      names.self = e.self.empty() ? 0 : names.actors.at(e.self);
      const authoring::NotatedEvent read = authoring::readEventNotation(e.text, names);
      driver::Trigger t = e.trigger;
      if (t.kind == TriggerKind::touch || t.kind == TriggerKind::hit) t.actor = names.self;
      w.logic.events.push_back({t, read.condition, read.actions});
    }
    return w;
  }
  authoring::FinishResult check(const authoring::FinishLimits& limits = {}) const {
    return authoring::checkFinish(world(), map, limits);
  }
};

}  // namespace testing_support
