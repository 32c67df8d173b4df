// The notation of a world's events in its sources: an optional condition line, then one
// action a line, read into the world file's conditions and actions with the line and column
// of every fault. The notation is described in docs/world-file.md.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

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

// A fault in an event's text: its line and column, from 1, and what is wrong.
struct NotationError : std::runtime_error {
  NotationError(int line, int column, const std::string& what);
  int line;
  int column;
};

struct NotatedEvent {
  driver::Condition condition;
  std::vector<driver::Action> actions;
};

// Reads an event's text. Blank lines and lines starting with '#' are skipped. Throws
// NotationError at the first fault.
NotatedEvent readEventNotation(std::string_view text, const NotationNames& names);

}  // namespace authoring
