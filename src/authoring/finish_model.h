// The finish check's model of a world: the trigger groups with the cells the hero must reach
// for each, the cells events change, the state the search keeps, and what it saw on its way.
// Shared by the search (finish_check.cpp) and its explanations (finish_explain.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "driver/world_file.h"

namespace authoring::finish {

inline constexpr int cellCount = 260 * 220;

// The events that one happening of the game triggers together, in the file's order: the
// touch of one actor, the boomerang's hit of one actor, the hero's entry into one rectangle
// or one room. The game runs them in one frame, each seeing what the one before changed.
struct Group {
  driver::Trigger trigger;
  std::vector<int> events;
  // The hero's cells (the cell under the centre of his box) from which it can happen, sorted.
  std::vector<int> zone;
};

// One state of the search, expanded.
struct Values {
  driver::WorldState state;     // every flag and counter, those that matter kept exact
  std::vector<uint8_t> hidden;  // by actor index: 1 hidden
  std::vector<uint8_t> tiles;   // the changeable cells' tiles, by slot
  int32_t hero = 0;  // a cell of the hero's part of the map: its lowest, or a wall he is stuck on
};

// The world as the search sees it; built once.
struct Model {
  const driver::WorldFile* world = nullptr;
  std::vector<uint8_t> base;     // the map as it starts
  std::vector<uint8_t> open;     // the map with every cell an event can make floor made floor
  std::vector<int> slotCell;     // the cells some event changes, by slot
  std::vector<int> slotOf;       // by cell: its slot, or -1
  std::vector<Group> groups;     // every trigger but the start's
  std::vector<int> groupOf;      // by event: its group, -1 for a start event
  std::vector<int> startEvents;  // in the file's order
  std::vector<bool> flagMatters, counterMatters, actorMatters;
  std::vector<int> counterCap;  // values at or over it are one, or -1: kept exact
  int heroStart = 0;
  std::vector<bool> endsGame;       // by event
  std::vector<bool> scriptChanges;  // by actor index: some event gives it another script
  // What the state leaves out (no condition reads it), and the counters held to their cap.
  std::vector<std::size_t> flagsIgnored, countersIgnored, countersCapped, actorsIgnored;
};

// What the search saw, for the explanations.
struct Seen {
  std::vector<bool> groupInReach;  // the hero could get where it happens
  std::vector<bool> groupShown;    // ... with its actor shown
  std::vector<bool> eventTried, eventRan;
  // By event and by test node of its condition: the test held, or failed, when it was tried.
  std::vector<std::vector<uint8_t>> testHeld, testFailed;
  std::vector<bool> flagOn, flagOff;
  std::vector<int> counterLow, counterHigh;
  std::vector<int> heroCells;  // every cell the hero could stand on, in some state
};

bool isFloor(uint8_t tile);
int cellOf(int col, int row);
// "cell (14, 3) in room (1, 0) at cell (13, 0)".
std::string cellText(int cell);
// "event 4 (touching actor 3 "keeper")".
std::string eventText(const Model& model, int event);
// Where the hero goes to make `group` happen, as a step says it.
std::string groupStep(const Model& model, const Group& group);
// What the events that ran did, as a step says it.
std::string effectsText(const Model& model, const std::vector<int>& ran);
// The floor cells reachable from `seeds` on `cells`, 4-connected.
std::vector<bool> flood(const std::vector<uint8_t>& cells, const std::vector<int>& seeds);

// Whether the search can take `world`: the reader's rules hold, and every actor starts in a
// room of the map.
bool searchable(const driver::WorldFile& world);

// Why no ending can be reached, from what the search saw.
std::string explainNoEnding(const Model& model, const Seen& seen);

}  // namespace authoring::finish
