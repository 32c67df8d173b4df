// The checks of a world's logic beyond its notation: the state its events test and change,
// the lines its actions show and the scripts and closing texts they give.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "authoring/event_notation.h"
#include "authoring/world_check.h"
#include "driver/world_file.h"

namespace authoring {

// Where an event comes from, for messages: "line 12: object 3's on-touch", and where the
// parts of its text are. An event of a world file has none: it is named by its number.
struct EventSource {
  std::string where;
  NotatedPlaces places = {};
};

// Adds to `report`, each at the place of the test, action or text:
// - a flag or counter that a condition tests but no action changes: a fault of kind
//   stateNeverChanged, once, at its first test (its start then holds for ever);
// - one that an action changes but no condition tests: a warning, at its first change;
// - every line a say shows, measured as the game draws a label (checkLabel);
// - every script a script action gives, read as the interpreter reads it (faults of kind
//   actorScript, its texts as labels), and a warning when its actor plays no script;
// - every closing text wider or longer than the screen shows: a fault of kind closingText.
// - a flag or counter that no event tests or changes: a warning, at where it is declared;
// - with the map, a move onto a wall cell that no action makes floor: a warning, at the move
//   (the hero would stand there stuck, his probe finding the wall every way he turns).
// `sources[i]`, where given, is event i's source; `actors` the world's rows. Without
// `everyEvent` (an event of the sources could not be read, so what it tests and changes is
// unknown) the state is not judged.
struct LogicContext {
  // The map's cells as the world starts, 260 x 220 row by row; null when unknown.
  const std::vector<uint8_t>* cells = nullptr;
  // Where the flags and the counters are declared ("line 8: the map's flags property"); empty
  // for a world file, whose flags and counters are named by their numbers.
  std::string flagsAt = {}, countersAt = {};
};
void checkWorldLogic(const std::vector<driver::WorldActor>& actors, const driver::WorldLogic& logic,
                     const std::vector<EventSource>& sources, CheckReport& report,
                     bool everyEvent = true, const LogicContext& context = {});

}  // namespace authoring
