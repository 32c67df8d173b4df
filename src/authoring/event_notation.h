// The notation of a world's events in its sources: an optional condition line, then one
// action a line, read into the world file's conditions and actions with the line and column
// of every fault. The notation is described in docs/world-file.md.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/world_check.h"
#include "driver/world_logic.h"

namespace authoring {

// The names an event's text may use, and whose event it is.
struct NotationNames {
  std::map<std::string, uint8_t, std::less<>> flags;     // name -> flag number
  std::map<std::string, uint8_t, std::less<>> counters;  // name -> counter number
  std::map<std::string, uint8_t, std::less<>> actors;    // name -> actor index, 1 to N-1
  std::map<std::string, uint8_t, std::less<>> songs;     // name -> song, 0 the world's own
  uint8_t self = 0;  // the actor whose property this is (`self`), 0 for none
};

// A place in an event's text: its line and column, from 1.
struct NotationPlace {
  int line = 0;
  int column = 0;

  friend bool operator==(const NotationPlace&, const NotationPlace&) = default;
};

// A fault in an event's text: its line and column, from 1, what is wrong, and its kind (an
// actor, a song or a cell the world lacks has a kind of its own; any other is eventNotation).
struct NotationError : std::runtime_error {
  NotationError(int line, int column, const std::string& what,
                FaultKind kind = FaultKind::eventNotation);
  int line;
  int column;
  FaultKind kind;
};

// Where the parts of an event's text are, for the checks that judge what it reads into.
struct NotatedPlaces {
  // One per node of the condition: a test's flag or counter, an `and`, a `not`.
  std::vector<NotationPlace> condition;
  // One per action: its verb.
  std::vector<NotationPlace> actions;
  // One per action: where each of its texts begins (a say's lines, a script's script, an
  // end's lines), none for the others.
  std::vector<std::vector<NotationPlace>> texts;
};

struct NotatedEvent {
  driver::Condition condition;
  std::vector<driver::Action> actions;
  NotatedPlaces places;
};

// Whether `c` may stand in a name of the notation (a flag, a counter, an actor, a song): a
// letter, a digit, '-' or '_'.
bool isNotationNameChar(char c);

// Reads an event's text. Blank lines and lines starting with '#' are skipped. Throws
// NotationError at the first fault.
NotatedEvent readEventNotation(std::string_view text, const NotationNames& names);

}  // namespace authoring
