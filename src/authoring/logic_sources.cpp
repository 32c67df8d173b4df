// A version 2 world's logic as its Tiled sources: names the map's properties and the notation
// can carry, each event's place and text, and the triggers layer.
#include "authoring/logic_sources.h"

#include <algorithm>
#include <set>
#include <sstream>

#include "actors/actor.h"
#include "authoring/event_notation.h"
#include "authoring/event_writer.h"
#include "authoring/tiled.h"
#include "authoring/tiled_actors.h"

namespace authoring {
namespace {

using driver::TriggerKind;

// Where each flag and counter is used: a name used in an event must be a word of the notation,
// and one used in a condition one that no keyword or flag hides.
struct Uses {
  std::vector<bool> flag, flagTested, counter, counterTested;
};

Uses usesOf(const driver::WorldLogic& logic) {
  Uses u{std::vector<bool>(logic.flags.size()), std::vector<bool>(logic.flags.size()),
         std::vector<bool>(logic.counters.size()), std::vector<bool>(logic.counters.size())};
  auto mark = [](std::vector<bool>& v, uint8_t i) {
    if (i < v.size()) v[i] = true;
  };
  for (const driver::WorldEvent& e : logic.events) {
    for (const driver::ConditionNode& n : e.condition) {
      if (n.op == driver::ConditionOp::both || n.op == driver::ConditionOp::negate) continue;
      mark(n.counter ? u.counter : u.flag, n.variable);
      mark(n.counter ? u.counterTested : u.flagTested, n.variable);
    }
    for (const driver::Action& a : e.actions) {
      if (a.kind == driver::ActionKind::setFlag || a.kind == driver::ActionKind::clearFlag)
        mark(u.flag, a.variable);
      if (a.kind == driver::ActionKind::addCounter || a.kind == driver::ActionKind::takeCounter)
        mark(u.counter, a.variable);
    }
  }
  return u;
}

// A name the flags or counters property can list: the property parts its names at spaces,
// commas and line ends, and a name's start at '='.
bool listable(const std::string& s) {
  return !s.empty() && std::none_of(s.begin(), s.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == ' ' || c == ',' || c == '=';
  });
}

// The names of the flags or counters as the sources write them, each one the property can
// list and every event can use; a name that is neither is written as "flag-N" or
// "counter-N", with a warning.
std::vector<std::string> variableNames(const std::vector<driver::WorldVariable>& variables,
                                       const char* kind, const std::vector<bool>& used,
                                       const std::vector<bool>& tested,
                                       const std::set<std::string>& flagNames,
                                       std::vector<std::string>& warnings) {
  std::vector<std::string> names(variables.size());
  std::set<std::string> taken;
  auto fits = [&](size_t i, const std::string& n) {
    const bool counter = kind[0] == 'c';
    return listable(n) && !taken.contains(n) && (!used[i] || notationCanName(n, false)) &&
           (!tested[i] || (notationCanName(n, true) && (!counter || !flagNames.contains(n))));
  };
  // The names that fit first, so that a name made up never takes one the file gives.
  for (size_t i = 0; i < variables.size(); ++i)
    if (fits(i, variables[i].name)) {
      names[i] = variables[i].name;
      taken.insert(names[i]);
    }
  for (size_t i = 0; i < variables.size(); ++i) {
    if (!names[i].empty()) continue;
    std::string made = std::string(kind) + "-" + std::to_string(i);
    while (!fits(i, made)) made += "_";
    names[i] = made;
    taken.insert(made);
    warnings.push_back(std::string(kind) + " " + std::to_string(i) + "'s name \"" +
                       variables[i].name + "\" is no name the " + kind +
                       "s property and the events can use (one of letters, digits, - and _, "
                       "given once): it is written as " +
                       made);
  }
  return names;
}

std::string variablesText(const std::vector<driver::WorldVariable>& variables,
                          const std::vector<std::string>& names) {
  std::string text;
  for (size_t i = 0; i < variables.size(); ++i) {
    if (i > 0) text.push_back(' ');
    text += names[i];
    if (variables[i].start != 0) {
      text.push_back('=');
      text += std::to_string(variables[i].start);
    }
  }
  return text;
}

std::string describe(const driver::Trigger& t) {
  switch (t.kind) {
    case TriggerKind::start:
      return "the start";
    case TriggerKind::touch:
      return "the touch of actor " + std::to_string(t.actor);
    case TriggerKind::hit:
      return "the hit of actor " + std::to_string(t.actor);
    case TriggerKind::enterCells:
      return "the cells (" + std::to_string(t.col0) + ", " + std::to_string(t.row0) + ") to (" +
             std::to_string(t.col1) + ", " + std::to_string(t.row1) + ")";
    case TriggerKind::enterRoom:
      return "the room at (" + std::to_string(t.col0) + ", " + std::to_string(t.row0) + ")";
  }
  return "an unknown trigger";
}

}  // namespace

LogicSources logicSources(const driver::WorldFile& world) {
  LogicSources out;
  const driver::WorldLogic& logic = world.logic;
  if (logic == driver::WorldLogic{}) {
    if (world.version == driver::worldLogicVersion)
      out.warnings.emplace_back(
          "it is a version 2 file with no logic; packed again it is a version 1 file, which "
          "plays the same");
    return out;
  }
  const Uses uses = usesOf(logic);
  NotationNames names;
  const std::vector<std::string> flagNames =
      variableNames(logic.flags, "flag", uses.flag, uses.flagTested, {}, out.warnings);
  for (size_t i = 0; i < flagNames.size(); ++i)
    names.flags.emplace(flagNames[i], static_cast<uint8_t>(i));
  const std::vector<std::string> counterNames =
      variableNames(logic.counters, "counter", uses.counter, uses.counterTested,
                    std::set<std::string>(flagNames.begin(), flagNames.end()), out.warnings);
  for (size_t i = 0; i < counterNames.size(); ++i)
    names.counters.emplace(counterNames[i], static_cast<uint8_t>(i));
  // As the map's reader names them: actors 1 to N-1, the first of a name taking it.
  for (size_t i = 0; i + 1 < world.actors.size(); ++i)
    if (!world.actors[i].name.empty())
      names.actors.emplace(world.actors[i].name, static_cast<uint8_t>(i + 1));
  names.songs.emplace("world", 0);
  std::string songs;
  for (size_t i = 0; i < logic.songs.size(); ++i) {
    const std::string name = "song-" + std::to_string(i + 1);
    names.songs.emplace(name, static_cast<uint8_t>(i + 1));
    out.songFiles.emplace_back(name + ".song", logic.songs[i]);
    if (!songs.empty()) songs.push_back(' ');
    songs += name;
    songs.push_back('=');
    songs += name;
    songs += ".song";
  }
  if (!logic.flags.empty())
    out.mapProperties.emplace_back("flags", variablesText(logic.flags, flagNames));
  if (!logic.counters.empty())
    out.mapProperties.emplace_back("counters", variablesText(logic.counters, counterNames));
  if (!songs.empty()) out.mapProperties.emplace_back("songs", songs);

  // Each event's place in the sources, and the order the map's reader packs them in: the
  // start, each actor's touch then hit, the triggers.
  struct Placed {
    size_t order;  // in the packed world
    size_t event;  // in the file
  };
  std::vector<Placed> placed;
  std::string onStart;
  out.actorProperties.resize(world.actors.size());
  std::set<std::pair<uint8_t, TriggerKind>> actorsTaken;
  bool startTaken = false;
  const size_t triggersFrom = 1 + 2 * world.actors.size();
  for (size_t i = 0; i < logic.events.size(); ++i) {
    const driver::WorldEvent& e = logic.events[i];
    const std::string which = "event " + std::to_string(i + 1) + " (" + describe(e.trigger) + ")";
    const bool actor = e.trigger.kind == TriggerKind::touch || e.trigger.kind == TriggerKind::hit;
    if (e.trigger.kind == TriggerKind::enterRoom) {
      out.warnings.push_back(which +
                             " is not written: the sources have no trigger for a room entered "
                             "(a rectangle of the triggers layer over the room comes nearest)");
      continue;
    }
    if ((e.trigger.kind == TriggerKind::start && startTaken) ||
        (actor && actorsTaken.contains({e.trigger.actor, e.trigger.kind}))) {
      out.warnings.push_back(which +
                             " is not written: the sources hold one such event, and an "
                             "earlier one is it");
      continue;
    }
    names.self = actor ? e.trigger.actor : 0;
    std::string text;
    try {
      NotatedEvent notated;
      notated.condition = e.condition;
      notated.actions = e.actions;
      text = writeEventNotation(notated, names);
    } catch (const EventWriteError& error) {
      out.warnings.push_back(which + " is not written: " + error.what());
      continue;
    }
    // A property left blank holds no event, so an event of nothing says so.
    if (text.empty()) text = "# nothing happens";
    switch (e.trigger.kind) {
      case TriggerKind::start:
        startTaken = true;
        onStart = text;
        placed.push_back({0, i});
        break;
      case TriggerKind::touch:
      case TriggerKind::hit: {
        const bool hit = e.trigger.kind == TriggerKind::hit;
        actorsTaken.insert({e.trigger.actor, e.trigger.kind});
        const size_t row = e.trigger.actor - 1u;
        out.actorProperties[row].emplace_back(hit ? "on-hit" : "on-touch", text);
        // Touch before hit, as they are packed.
        std::sort(out.actorProperties[row].begin(), out.actorProperties[row].end(),
                  [](const auto& a, const auto& b) { return a.first > b.first; });
        placed.push_back({1 + 2 * row + (hit ? 1 : 0), i});
        break;
      }
      case TriggerKind::enterCells:
        out.triggers.push_back(
            {e.trigger.col0, e.trigger.row0, e.trigger.col1, e.trigger.row1, text});
        placed.push_back({triggersFrom + i, i});
        break;
      case TriggerKind::enterRoom:
        break;
    }
  }
  if (!onStart.empty()) out.mapProperties.emplace_back("on-start", onStart);
  if (!std::is_sorted(placed.begin(), placed.end(),
                      [](const Placed& a, const Placed& b) { return a.order < b.order; }))
    out.warnings.emplace_back(
        "its events are tried in another order once packed again: the sources keep the start's "
        "first, then each actor's touch and hit in the actors' order, then the triggers'");
  return out;
}

std::string triggerLayerXml(const std::vector<TriggerSource>& triggers, int layerId, int firstId) {
  std::ostringstream s;
  constexpr int cell = actors::boxPixels;
  s << " <objectgroup id=\"" << layerId << "\" name=\"" << triggerLayerName << "\">\n";
  int id = firstId;
  for (const TriggerSource& t : triggers) {
    s << "  <object id=\"" << id++ << "\" x=\"" << t.col0 * cell << "\" y=\"" << t.row0 * cell
      << "\" width=\"" << (t.col1 - t.col0 + 1) * cell << "\" height=\""
      << (t.row1 - t.row0 + 1) * cell << "\">\n   <properties>\n"
      << propertyXml("on-enter", t.onEnter, "    ") << "   </properties>\n  </object>\n";
  }
  s << " </objectgroup>\n";
  return s.str();
}

}  // namespace authoring
