// A world's logic from its Tiled map.
#include "authoring/tiled_events.h"

#include <algorithm>
#include <cmath>

#include "actors/actor.h"
#include "authoring/event_notation.h"
#include "authoring/logic_check.h"
#include "graphics/level.h"

namespace authoring {
namespace {

// "door key=1, lamp": names, each with an optional start, apart by spaces or commas.
void readVariables(const TiledText& property, const char* what, uint8_t highest,
                   std::vector<driver::WorldVariable>& into,
                   std::map<std::string, uint8_t, std::less<>>& names, CheckReport& report) {
  std::string word;
  // The space added at the end closes the last word, which would otherwise never reach the checks.
  const std::string text = property.text + " ";
  for (const char c : text) {
    if (c != ' ' && c != ',' && c != '\n' && c != '\t' && c != '\r') {
      word.push_back(c);
      continue;
    }
    if (word.empty()) continue;
    const std::string at = "line " + std::to_string(property.line) + ": the map's " + what +
                           " property: \"" + word + "\"";
    // The first = parts the name from the start, and without one the start stays 0. "key=1" gives
    // key and 1; "key=" has an empty value and "key=1=2" the value "1=2", so both become -1 and
    // fail the range test.
    const size_t eq = word.find('=');
    const std::string name = word.substr(0, eq);
    int start = 0;
    if (eq != std::string::npos) {
      const std::string value = word.substr(eq + 1);
      // At most three digits reach stoi, so it can neither throw nor overflow. 300 is parsed and
      // then refused as over 255; 1000 turns to -1 at once.
      const bool digits =
          !value.empty() && value.size() <= 3 &&
          std::all_of(value.begin(), value.end(), [](char d) { return d >= '0' && d <= '9'; });
      start = digits ? std::stoi(value) : -1;
    }
    if (name.empty()) {
      report.add(FaultKind::eventNotation, at + " has no name");
    } else if (start < 0 || start > highest) {
      report.add(FaultKind::eventNotation,
                 at + ": the start is 0 to " + std::to_string(highest) + "");
    } else if (names.contains(name)) {
      report.add(FaultKind::eventNotation, at + ": the name is given twice");
    } else if (into.size() == (highest == 1 ? driver::maxWorldFlags : driver::maxWorldCounters)) {
      report.add(FaultKind::eventNotation, at + ": too many; a world has 128 at most");
    } else {
      // The number is taken before the push, so it is the variable's index in `into`: the first
      // name gets 0. Refused words add nothing, and the numbers stay without gaps.
      names[name] = static_cast<uint8_t>(into.size());
      into.push_back({name, static_cast<uint8_t>(start)});
    }
    word.clear();
  }
}

bool blank(const std::string& text) {
  return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

}  // namespace

driver::WorldLogic mapLogic(const TiledWorld& world, const std::vector<driver::WorldActor>& actors,
                            const std::vector<std::string>& where,
                            const std::vector<std::pair<std::string, driver::WorldSong>>& songs,
                            CheckReport& report, const std::vector<uint8_t>* cells) {
  driver::WorldLogic logic;
  // Names come first, events after: readEventNotation is given `names`, so the flags, counters,
  // actors and songs must all be in it before the first event is read.
  NotationNames names;
  readVariables(world.flags, "flags", 1, logic.flags, names.flags, report);
  readVariables(world.counters, "counters", 255, logic.counters, names.counters, report);
  // Actors 1 to N-1 by their names; the boomerang is no one an event can name.
  for (size_t i = 0; i + 1 < actors.size(); ++i)
    if (!actors[i].name.empty()) names.actors.emplace(actors[i].name, static_cast<uint8_t>(i + 1));
  // Song 0 is the map's own. It is entered before the extra songs, so an extra song called world
  // is refused as a name given twice.
  names.songs.emplace("world", 0);
  for (const auto& [name, song] : songs) {
    const std::string at =
        "line " + std::to_string(world.songsLine) + ": the map's songs property: \"" + name + "\"";
    if (name.empty() || names.songs.contains(name))
      report.add(FaultKind::eventNotation,
                 at + (name.empty() ? " has no name" : ": the name is given twice"));
    else if (logic.songs.size() == driver::maxWorldExtraSongs)
      report.add(FaultKind::eventNotation, at + ": a world has 15 songs beside its own at most");
    else {
      logic.songs.push_back(song);
      // Numbered after the push, so the first extra song is 1 and number n stands for
      // logic.songs[n - 1].
      names.songs.emplace(name, static_cast<uint8_t>(logic.songs.size()));
    }
  }

  std::vector<EventSource> sources;  // one per event read
  bool everyEvent = true;
  // Reads one event and appends it to logic.events and `sources` together, so that the same index
  // in both means the same event. Text that does not parse adds to neither: it leaves a fault and
  // clears everyEvent, which checkWorldLogic is told at the end.
  auto event = [&](const std::string& text, int line, const std::string& property,
                   driver::Trigger trigger, uint8_t self) {
    names.self = self;
    try {
      NotatedEvent e = readEventNotation(text, names);
      logic.events.push_back({.trigger = trigger, .condition = e.condition, .actions = e.actions});
      sources.push_back({"line " + std::to_string(line) + ": " + property, std::move(e.places)});
    } catch (const NotationError& e) {
      everyEvent = false;
      report.add(e.kind, "line " + std::to_string(line) + ": " + property + ", line " +
                             std::to_string(e.line) + ", column " + std::to_string(e.column) +
                             ": " + e.what());
    }
  };
  if (!blank(world.onStart.text))
    event(world.onStart.text, world.onStart.line, "the map's on-start property",
          {.kind = driver::TriggerKind::start}, 0);
  for (const TiledActor& t : world.actors) {
    // The rows stand in another order than the layer's objects, so an object finds its row by the
    // exact text "line N" and not by its position.
    const auto row = std::find(where.begin(), where.end(), "line " + std::to_string(t.line));
    if (row == where.end()) continue;  // no row: its own faults are reported
    // Rows count from 1: with five of them the hero is 1, the boomerang 5, and `other` holds for 2
    // to 4.
    const auto index = static_cast<uint8_t>(row - where.begin() + 1);
    const bool other = index >= 2 && index < actors.size();
    for (const auto& [property, kind] : {std::pair{"on-touch", driver::TriggerKind::touch},
                                         std::pair{"on-hit", driver::TriggerKind::hit}}) {
      const auto it = t.properties.find(property);
      if (it == t.properties.end() || blank(it->second)) continue;
      const std::string who = "object " + std::to_string(t.id) + "'s " + property;
      if (!other) {
        report.add(FaultKind::eventNotation,
                   "line " + std::to_string(t.line) + ": " + who +
                       ": the hero and the boomerang are never touched or hit");
        continue;
      }
      event(it->second, t.line, who, {.kind = kind, .actor = index}, index);
    }
  }
  for (const TiledTrigger& t : world.triggers) {
    const std::string who = "trigger " + std::to_string(t.id);
    const int cell = actors::boxPixels;
    // Floor and ceil widen the rectangle to every cell it touches, and the -1 makes the last cell
    // inclusive. With 16-pixel cells, x 8 and width 16 give columns 0 to 1, the last from
    // ceil(1.5) - 1; x 16 and width 16 give column 1 alone.
    const int col0 = static_cast<int>(std::floor(t.x / cell));
    const int row0 = static_cast<int>(std::floor(t.y / cell));
    const int col1 = static_cast<int>(std::ceil((t.x + t.width) / cell)) - 1;
    const int row1 = static_cast<int>(std::ceil((t.y + t.height) / cell)) - 1;
    // An empty rectangle needs its own test: at x 16 with no width the columns would run from 1
    // back to 0 and still lie inside the map.
    if (t.width <= 0 || t.height <= 0 || col0 < 0 || row0 < 0 || col1 >= graphics::mapColumns ||
        row1 >= graphics::mapRows) {
      report.add(FaultKind::eventNotation,
                 "line " + std::to_string(t.line) + ": " + who +
                     " is no rectangle of cells inside the map (draw it with Insert Rectangle)");
      continue;
    }
    if (blank(t.onEnter)) {
      report.warn("line " + std::to_string(t.line) + ": " + who + " has no on-enter property");
      continue;
    }
    event(t.onEnter, t.line, who + "'s on-enter",
          {.kind = driver::TriggerKind::enterCells,
           .col0 = static_cast<int16_t>(col0),
           .row0 = static_cast<int16_t>(row0),
           .col1 = static_cast<int16_t>(col1),
           .row1 = static_cast<int16_t>(row1)},
          0);
  }
  if (logic.events.size() > driver::maxWorldEvents)
    report.add(FaultKind::eventNotation,
               std::to_string(logic.events.size()) + " events; a world has 1024 at most");
  // Called even after faults above. `sources` must match logic.events index by index here, and a
  // false everyEvent says that some event of the map is not among them.
  checkWorldLogic(
      actors, logic, sources, report, everyEvent,
      {.cells = cells,
       .flagsAt = "line " + std::to_string(world.flags.line) + ": the map's flags property",
       .countersAt =
           "line " + std::to_string(world.counters.line) + ": the map's counters property"});
  return logic;
}

}  // namespace authoring
