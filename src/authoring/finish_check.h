// Whether a world can be finished: a search over the places the hero can reach and the state
// its events set, from the start to an ending, with the chain that breaks when none is reached,
// the steps of a way there when one is, and the steps that lock the hero out of every ending.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "authoring/world_check.h"
#include "driver/world_file.h"

namespace authoring {

// The search's bounds: past either it stops and says so, rather than run on.
struct FinishLimits {
  std::size_t maxStates = 250000;
  std::chrono::milliseconds maxTime{10000};
};

struct FinishResult {
  bool hasEnding = false;   // some event of the world ends the game
  bool finishable = false;  // the search reached an ending
  bool bounded = false;     // it stopped at a bound before it had seen every state
  std::string bound;        // which bound, in words, when bounded
  // From the start to an ending, one step a line, when finishable: each the trigger the
  // hero makes happen (where to walk, whom to touch) and what the events then do.
  std::vector<std::string> walkthrough;
  // The happening of each of those steps after the start's, in order: what a witness that
  // plays the walkthrough on the engine makes happen.
  std::vector<driver::Trigger> happenings;
  // When the world has an ending that no search state reaches: why, as one chain from the
  // first ending's event back to the goal that can never be reached.
  std::string fault;
  // When the hero can get into a state from which no ending can be reached: the steps there.
  std::vector<std::string> lockOut;
  bool lockOutUnchecked = false;  // too many steps between states to look for one
  std::size_t states = 0;         // searched
};

// Searches `world` played on `map` (the 260 x 220 tile numbers). The world should be one the
// other checks pass; one that breaks the reader's rules, or has an actor outside the map, or
// a map of another size, gets an empty result, as a world without an ending does: neither
// finishable nor faulty.
FinishResult checkFinish(const driver::WorldFile& world, const std::vector<uint8_t>& map,
                         const FinishLimits& limits = {});

// Puts what `result` found into `report`: a fault of kind unfinishable for a world that cannot
// be finished, a warning for a lock-out and one for a bound that stopped the search.
void reportFinish(const FinishResult& result, CheckReport& report);

}  // namespace authoring
