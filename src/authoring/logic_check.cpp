// The state, label, script and closing-text checks of a world's events.
#include "authoring/logic_check.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <utility>

#include "actors/actor_types.h"
#include "authoring/actor_check.h"
#include "authoring/logic_uses.h"
#include "driver/program.h"
#include "graphics/frame.h"
#include "graphics/level.h"

namespace authoring {
namespace {

using driver::ActionKind;

// The most lines of a closing text the screen shows, each endingLineRows rows high.
constexpr int closingLinesShown = graphics::frameHeight / driver::endingLineRows;

// Names the places of the events' parts: in the map's text at its line and column, else by
// the event's number and the part's.
class Places {
 public:
  // Keeps a reference, not a copy: the sources passed in must outlive this object, as they do in
  // checkWorldLogic, where both last for the whole call.
  explicit Places(const std::vector<EventSource>& sources) : sources_(sources) {}

  // Each of these three lookups first tries the place noted when the event's text was read. An
  // event without a source, or a part past the end of its noted places, falls back to numbers
  // counted from 1: event index 0 gives "event 1's condition".
  std::string condition(std::size_t event, std::size_t node) const {
    if (const NotationPlace* p = place(event, [&](const NotatedPlaces& n) {
          return node < n.condition.size() ? &n.condition[node] : nullptr;
        }))
      return at(event, *p);
    return "event " + std::to_string(event + 1) + "'s condition";
  }
  std::string action(std::size_t event, std::size_t action) const {
    if (const NotationPlace* p = place(event, [&](const NotatedPlaces& n) {
          return action < n.actions.size() ? &n.actions[action] : nullptr;
        }))
      return at(event, *p);
    return "event " + std::to_string(event + 1) + ", action " + std::to_string(action + 1);
  }
  // Text `text` of the action, `offset` characters into it.
  std::string text(std::size_t event, std::size_t action, std::size_t text, int offset = 0) const {
    // Both indexes are tested, the action's first, because each action has its own list of texts
    // and that list may be shorter than the action's lines.
    if (const NotationPlace* p = place(event, [&](const NotatedPlaces& n) {
          return action < n.texts.size() && text < n.texts[action].size() ? &n.texts[action][text]
                                                                          : nullptr;
        }))
      return at(event, {p->line, p->column + offset});
    return this->action(event, action);
  }

 private:
  // Holds the one bounds test on the event index. `pick` returns a pointer into the source's
  // places or null, and a result that isn't null proves the event has a source, which is what lets
  // at() index sources_ without a test of its own.
  template <typename Pick>
  const NotationPlace* place(std::size_t event, Pick pick) const {
    return event < sources_.size() ? pick(sources_[event].places) : nullptr;
  }
  std::string at(std::size_t event, NotationPlace p) const {
    return sources_[event].where + ", line " + std::to_string(p.line) + ", column " +
           std::to_string(p.column);
  }
  const std::vector<EventSource>& sources_;
};

// The default stands for takeCounter: the kinds passed in come from stateUses, which reports just
// the set, clear, add and take actions as changes.
const char* changeVerb(ActionKind kind) {
  switch (kind) {
    case ActionKind::setFlag:
      return "set";
    case ActionKind::clearFlag:
      return "cleared";
    case ActionKind::addCounter:
      return "added to";
    default:
      return "taken from";
  }
}

// Groups the uses by variable, then judges each variable by which of its two lists is empty and by
// whether a change can really alter its start.
void checkState(const driver::WorldLogic& logic, const Places& places, const LogicContext& context,
                CheckReport& report) {
  struct Uses {
    std::vector<StateUse> tests, changes;
  };
  // Flags sort before counters, each by number, so the messages keep a steady order whatever the
  // events' order. Within an entry the uses stay in the order of the walk, so front() is the first
  // test or change.
  std::map<std::pair<bool, uint8_t>, Uses> byVariable;  // (counter, number), in that order
  for (const StateUse& u : stateUses(logic)) {
    Uses& uses = byVariable[{u.counter, u.variable}];
    (u.changes ? uses.changes : uses.tests).push_back(u);
  }
  // Declared and never used: nothing reads it, nothing changes it.
  for (const bool counter : {false, true}) {
    const std::vector<driver::WorldVariable>& table = counter ? logic.counters : logic.flags;
    const std::string& declared = counter ? context.countersAt : context.flagsAt;
    for (std::size_t i = 0; i < table.size(); ++i) {
      // An entry exists only where a use was recorded, so a missing key means that no event tests
      // or changes the variable. contains() is used rather than [], which would add an empty entry
      // and break the second loop's front() calls.
      if (byVariable.contains({counter, static_cast<uint8_t>(i)})) continue;
      const char* kind = counter ? "counter" : "flag";
      std::string said = declared;
      // Without a declared place the message names the variable by its table and index, as in "the
      // world file's flag 2".
      if (said.empty())
        said.append("the world file's ").append(kind).append(" ").append(std::to_string(i));
      said.append(": ").append(kind).append(" '").append(table[i].name);
      said.append(
          "' is used by no event, so it changes nothing: test and change it in events, "
          "or leave it out of the ");
      said.append(counter ? "counters" : "flags").append(" property");
      report.warn(said);
    }
  }
  for (const auto& [variable, uses] : byVariable) {
    const auto& [counter, number] = variable;
    const std::vector<driver::WorldVariable>& table = counter ? logic.counters : logic.flags;
    // An event may name a number past the end of the table. A default variable then stands in, so
    // the table isn't read out of bounds.
    const driver::WorldVariable v = number < table.size() ? table[number] : driver::WorldVariable{};
    const std::string name = std::string(counter ? "counter" : "flag") + " '" + v.name + "'";
    // Whether an action can take it away from its start: a flag that starts off must be set,
    // one that starts on cleared; a counter added to (below 255) or taken from (above 0).
    const bool up = v.start<(counter ? 255 : 1), down = v.start> 0;
    // Only changes that can shift the start value count. A flag that starts at 1 and is only ever
    // set has up false, so no change moves it and its tests are still reported. The same goes for
    // a counter that starts at 0 and is only taken from, or one that is added to by 0.
    const bool moves =
        std::any_of(uses.changes.begin(), uses.changes.end(), [&](const StateUse& u) {
          const driver::Action& a = logic.events[u.event].actions[u.at];
          switch (a.kind) {
            case ActionKind::setFlag:
              return up;
            case ActionKind::clearFlag:
              return down;
            case ActionKind::addCounter:
              return up && a.amount > 0;
            default:
              return down && a.amount > 0;
          }
        });
    // Three outcomes: tested but never moved is a fault, changed but never tested is a warning,
    // and tested with a change that moves it passes in silence.
    if (!uses.tests.empty() && !moves) {
      const StateUse& first = uses.tests.front();
      const std::size_t more = uses.tests.size() - 1;
      // Names just the changes that would help from this start: a counter at 0 can only be added
      // to, one at 255 only taken from, and one between them, such as 5, either way.
      const char* wanted = !counter ? (up ? "sets it" : "clears it")
                           : !down  ? "adds to it"
                           : !up    ? "takes from it"
                                    : "adds to or takes from it";
      report.add(FaultKind::stateNeverChanged,
                 places.condition(first.event, first.at) + ": " + name +
                     " is tested here, but no action " + wanted + ", so it keeps its start, " +
                     std::to_string(v.start) + ", in every game" +
                     (more == 0 ? std::string()
                                : " (it is tested in " + std::to_string(more) + " more " +
                                      (more == 1 ? "place" : "places") + ")"));
    } else if (uses.tests.empty()) {
      // With no tests there is at least one change, since an entry is made only when a use is put
      // in it; front() relies on that.
      const StateUse& first = uses.changes.front();
      const ActionKind kind = logic.events[first.event].actions[first.at].kind;
      report.warn(places.action(first.event, first.at) + ": " + name + " is " + changeVerb(kind) +
                  " here, but no condition tests it, so it changes nothing: test it in an "
                  "event's if, or leave the action out");
    }
  }
}

// Expects exactly one text in the action, which the caller tests. `atCharacter` turns a character
// number of the script into a place for the message.
void checkScript(const std::vector<driver::WorldActor>& actors, const driver::Action& a,
                 const std::string& at, const std::function<std::string(int)>& atCharacter,
                 CheckReport& report) {
  // Actor numbers count from 1 and rows from 0. Number 0 wraps to a huge unsigned row, so it fails
  // the size test just as a number past the last row does, and the script is then read without
  // regard to the actor's type.
  const std::size_t row = a.actor - 1u;
  if (row < actors.size() && !actors::actorTypeOf(actors[row].type).playsScript) {
    report.warn(at + ": " + actorName(row, actors[row]) + " is a " +
                actorTypeName(actors[row].type) +
                ", which plays no script: the script changes "
                "nothing");
    // A script that is never played isn't read any further, so its own issues are not reported on
    // top of this warning.
    return;
  }
  const ScriptReading reading = readScript(a.lines[0]);
  for (const ScriptIssue& issue : reading.issues) {
    const std::string t = atCharacter(issue.character) + ": script character " +
                          std::to_string(issue.character) + ": " + issue.message;
    if (issue.warning)
      report.warn(t);
    else
      report.add(FaultKind::actorScript, t);
  }
  for (const ScriptText& t : reading.texts)
    checkLabel(t.text, atCharacter(t.character) + ": ",
               "the text at script character " + std::to_string(t.character), report);
}

// Splits the text at its newlines, measuring each line on its own and counting them for the height
// test after the loop. `at` takes a line's index from 0.
void checkClosingText(const driver::Action& a, const std::function<std::string(std::size_t)>& at,
                      CheckReport& report) {
  const std::string& closing = a.lines[0];
  std::size_t count = 0;
  // `count` is the index of the current line, and stepping it in the loop header skips the final
  // line, which leaves through break. For "a\nb" the loop ends with count 1, hence the count + 1
  // below. An ending newline adds an empty line that counts too: "a\n" is two lines.
  for (std::size_t from = 0;; ++count) {
    const std::size_t to = closing.find('\n', from);
    // On the last line `to` is npos, and substr cuts the oversized length at the end of the text.
    const std::string line = closing.substr(from, to - from);
    const int w = labelWidth(line);
    if (w > graphics::frameWidth)
      report.add(FaultKind::closingText, at(count) + ": the closing line \"" + line + "\" is " +
                                             std::to_string(w) + " pixels wide, wider than the " +
                                             std::to_string(graphics::frameWidth) +
                                             " of the screen");
    if (to == std::string::npos) break;
    from = to + 1;
  }
  if (count + 1 > static_cast<std::size_t>(closingLinesShown))
    report.add(FaultKind::closingText, at(0) + ": the closing text has " +
                                           std::to_string(count + 1) + " lines; the screen shows " +
                                           std::to_string(closingLinesShown));
}

// A move onto a cell that is a wall as the world starts and that no cell action makes floor.
void checkMoves(const driver::WorldLogic& logic, const std::vector<uint8_t>& cells,
                const Places& places, CheckReport& report) {
  // Gives no value for a cell off the map. The column needs its own test because the index alone
  // would run on into the next row: column 260 of row 0 has index 260, which is cell (0, 1). Rows
  // past the end are caught by the size test.
  const auto tileAt = [&](int col, int row) -> std::optional<uint8_t> {
    const std::size_t i =
        static_cast<std::size_t>(row) * graphics::mapColumns + static_cast<std::size_t>(col);
    if (col < 0 || row < 0 || col >= graphics::mapColumns || i >= cells.size()) return {};
    return cells[i];
  };
  // Looks through every event, whatever its trigger, condition or order. One action that could
  // turn the cell into floor is enough to hold the warning back, so this errs towards silence.
  const auto opened = [&](int col, int row) {
    for (const driver::WorldEvent& e : logic.events)
      for (const driver::Action& a : e.actions)
        if (a.kind == ActionKind::setCell && a.col == col && a.row == row &&
            a.amount < graphics::firstWallTile)
          return true;
    return false;
  };
  for (std::size_t e = 0; e < logic.events.size(); ++e) {
    const std::vector<driver::Action>& actions = logic.events[e].actions;
    for (std::size_t i = 0; i < actions.size(); ++i) {
      const driver::Action& a = actions[i];
      if (a.kind != ActionKind::moveHero) continue;
      const std::optional<uint8_t> tile = tileAt(a.col, a.row);
      // A cell off the map is passed over here without a message; only a known wall tile that
      // nothing opens gets one.
      if (!tile || *tile < graphics::firstWallTile || opened(a.col, a.row)) continue;
      const std::string col = std::to_string(a.col), row = std::to_string(a.row);
      std::string said = places.action(e, i);
      said.append(": cell (").append(col).append(", ").append(row).append(") is a wall (tile ");
      said.append(std::to_string(*tile));
      said.append(
          "), so the hero moved onto it stands stuck: every way he turns, his probe finds "
          "the wall: move him onto a floor cell (tiles 1 to 9), or make this one floor "
          "first with 'cell ");
      said.append(col).append(" ").append(row).append(" TILE'");
      report.warn(said);
    }
  }
}

}  // namespace

void checkWorldLogic(const std::vector<driver::WorldActor>& actors, const driver::WorldLogic& logic,
                     const std::vector<EventSource>& sources, CheckReport& report, bool everyEvent,
                     const LogicContext& context) {
  // Shared by all the checks below, so that a fault is placed the same way whichever check finds
  // it.
  const Places places(sources);
  if (everyEvent) checkState(logic, places, context, report);
  if (context.cells) checkMoves(logic, *context.cells, places, report);
  for (std::size_t e = 0; e < logic.events.size(); ++e) {
    const std::vector<driver::Action>& actions = logic.events[e].actions;
    for (std::size_t i = 0; i < actions.size(); ++i) {
      const driver::Action& a = actions[i];
      switch (a.kind) {
        case ActionKind::say:
          // The line's index doubles as the index of its noted text, so each line shown is
          // reported at its own place.
          for (std::size_t k = 0; k < a.lines.size(); ++k)
            checkLabel(a.lines[k], places.text(e, i, k) + ": ", "the line", report);
          break;
        case ActionKind::setScript:
          // checkScript and checkClosingText read lines[0] without a test, so an action with any
          // other number of texts must not reach them.
          if (a.lines.size() == 1)
            checkScript(
                actors, a, places.action(e, i),
                [&](int character) { return places.text(e, i, 0, character - 1); }, report);
          break;
        case ActionKind::endGame:
          if (a.lines.size() == 1)
            checkClosingText(
                a, [&](std::size_t line) { return places.text(e, i, line); }, report);
          break;
        default:
          break;
      }
    }
  }
}

}  // namespace authoring
