// The finish check's words: its steps, and the chain that tells why no ending can be reached,
// followed from the first ending's event back to the goal that is never met.
#include <algorithm>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "authoring/actor_check.h"
#include "authoring/finish_model.h"
#include "authoring/world_check.h"
#include "graphics/level.h"

namespace authoring::finish {
namespace {

using driver::ActionKind;
using driver::ConditionNode;
using driver::ConditionOp;
using driver::TriggerKind;
using graphics::mapColumns;
using graphics::mapRows;

// Triggers and actions number actors from 1, while the world's list counts from 0, so actor 1 is
// actors[0]. The number must be 1 or more: a 0 would become a huge index after the cast.
std::string actorText(const Model& m, int actor) {
  return actorName(static_cast<std::size_t>(actor - 1),
                   m.world->actors[static_cast<std::size_t>(actor - 1)]);
}

std::string triggerText(const Model& m, const driver::Trigger& t) {
  switch (t.kind) {
    case TriggerKind::start:
      return "the start";
    case TriggerKind::touch:
      return "touching " + actorText(m, t.actor);
    case TriggerKind::hit:
      return "the boomerang hitting " + actorText(m, t.actor);
    case TriggerKind::enterCells:
      // Both corners belong to the rectangle, so equal corners mean a single cell, which is named
      // once instead of as a range.
      if (t.col0 == t.col1 && t.row0 == t.row1) return "entering cell " + cellPair(t.col0, t.row0);
      return "entering the cells " + cellPair(t.col0, t.row0) + " to " + cellPair(t.col1, t.row1);
    case TriggerKind::enterRoom:
      return "entering " + roomName(t.col0, t.row0);
  }
  return "";
}

// "events 3, 4 and 7".
std::string eventList(const std::vector<int>& events) {
  std::string out = "events ";
  // Events are indexed from 0 and shown from 1, so {2, 3, 6} gives the text above. The test for
  // the first item comes before the one for the last, which keeps a list of one free of a leading
  // " and ".
  for (std::size_t i = 0; i < events.size(); ++i)
    out += (i == 0 ? "" : i + 1 == events.size() ? " and " : ", ") + std::to_string(events[i] + 1);
  return out;
}

std::string flagName(const Model& m, int flag) {
  return m.world->logic.flags[static_cast<std::size_t>(flag)].name;
}
std::string counterName(const Model& m, int counter) {
  return m.world->logic.counters[static_cast<std::size_t>(counter)].name;
}

// A closing text's lines as the notation writes them, so that a step stays one line.
std::string oneLine(std::string text) {
  // The search goes on 3 characters further, just past the " | " put in place of the line break,
  // so two breaks in a row are both replaced.
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 3))
    text.replace(at, 1, " | ");
  return text;
}

// An empty result means the action has nothing to tell in a step; effectsText leaves such actions
// out of its list.
std::string actionText(const Model& m, const driver::Action& a) {
  switch (a.kind) {
    case ActionKind::setFlag:
      return flagName(m, a.variable) + " on";
    case ActionKind::clearFlag:
      return flagName(m, a.variable) + " off";
    case ActionKind::addCounter:
      return counterName(m, a.variable) + " + " + std::to_string(a.amount);
    case ActionKind::takeCounter:
      return counterName(m, a.variable) + " - " + std::to_string(a.amount);
    case ActionKind::setCell:
      return "cell " + cellPair(a.col, a.row) + " becomes " +
             (isFloor(a.amount) ? "floor" : "wall") + " (tile " + std::to_string(a.amount) + ")";
    case ActionKind::hideActor:
      return actorText(m, a.actor) + " leaves";
    case ActionKind::showActor:
      return actorText(m, a.actor) + " comes back";
    case ActionKind::moveHero:
      return "the hero moves to cell " + cellPair(a.col, a.row);
    case ActionKind::endGame:
      // The lines must not be empty here or for `say`, since front() is taken unchecked. An
      // ending's first entry may itself hold line breaks, hence oneLine; speech is cut to its
      // first line, with dots when more follow.
      return "the game ends (\"" + oneLine(a.lines.front()) + "\")";
    case ActionKind::say:
      return actorText(m, a.actor) + " says \"" + a.lines.front() +
             (a.lines.size() > 1 ? " ...\"" : "\"");
    case ActionKind::setScript:
    case ActionKind::playSong:
      break;
  }
  return "";
}

// The facts a test needs, as a flag's value or a counter's range: for a flag the value it
// must have (or always / never); the test under `holds` true when it must hold, else fail.
struct Need {
  bool counter = false;
  int variable = 0;
  int low = 0, high = 255;  // the values that meet it; low > high: none do
};
// First the range that makes the test true is worked out, then it is kept or turned round by
// `holds`. An impossible demand comes out as low > high, which condition() checks before it words
// the need.
Need needOf(const ConditionNode& n, bool holds) {
  Need need{n.counter, n.variable, 0, n.counter ? 255 : 1};
  int low = 0, high = need.high;
  // The values that make the test hold, as one range or its complement.
  switch (n.op) {
    case ConditionOp::equal:
      low = high = n.value;
      break;
    // A flag is 0 or 1, so "not 1" is 1 - 1 = 0, a range of one value. For a counter, "not 0" is 1
    // to 255 and "not 255" is 0 to 254.
    case ConditionOp::notEqual:
      // As a range only when it is one: for a flag, the other value.
      if (!n.counter)
        low = high = 1 - n.value;
      else if (n.value == 0)
        low = 1;
      else if (n.value == 255)
        high = 254;
      break;
    case ConditionOp::less:
      // "Less than 0" gives 0 to -1, an empty range.
      high = n.value - 1;
      break;
    case ConditionOp::atLeast:
      low = n.value;
      break;
    default:
      break;
  }
  if (holds) {
    need.low = low;
    // A range that starts at 0 is failed by what lies above it: "less than 5" is 0 to 4, so
    // failing it takes 5 to 255. "At least 0" covers 0 to 255, and failing it gives 256 to 255,
    // which is empty.
    need.high = high;
  } else if (low == 0) {
    need.low = high + 1;
  } else {
    // "At least 5" is 5 to 255, so failing it takes 0 to 4.
    need.high = low - 1;
  }
  return need;
}

// The tests of a condition that must go the one way for it to hold: `holds` each, under
// `and` and `not` as they nest. Under a `not` of an `and`, no single test is needed.
void neededTests(const driver::Condition& c, std::size_t& pos, bool holds, bool sure,
                 std::vector<std::pair<std::size_t, bool>>& into) {
  // The nodes lie with each operator ahead of its operands, and `pos` is shared by the whole
  // recursion: when the first operand's call returns, it stands at the second. So a branch must be
  // walked to its end even when `sure` is false and nothing in it will be recorded.
  const std::size_t at = pos++;
  const ConditionNode& n = c[at];
  if (n.op == ConditionOp::both) {
    // For "a and not b" this records a with true and b with false. For "not (a and b)" `holds` is
    // false here, so `sure` drops and neither is recorded: either one failing would do.
    neededTests(c, pos, holds, sure && holds, into);
    neededTests(c, pos, holds, sure && holds, into);
    return;
  }
  if (n.op == ConditionOp::negate) {
    neededTests(c, pos, !holds, sure, into);
    return;
  }
  if (sure) into.emplace_back(at, holds);
}

// Builds the chain by recursion: event() picks one reason why an event never ran, and
// unreachable(), hidden() and need() call event() again for the event that would have removed that
// reason. The two lists hold the path being explained at the moment, not all that was visited;
// they stop the chain from going round in circles. It keeps references, so the model and what was
// seen must outlive it.
class Explainer {
 public:
  Explainer(const Model& m, const Seen& s) : m_(m), s_(s) {}

  std::string event(int e);

 private:
  std::string unreachable(const Group& g);
  std::string hidden(const Group& g);
  std::string condition(int e);
  std::string need(const Need& need);

  const Model& m_;
  const Seen& s_;
  std::vector<int> events_;  // the events being explained, outermost first
  std::vector<int> walls_;   // the walls whose opening is being explained
};

std::string Explainer::event(int e) {
  const std::string who = eventText(m_, e);
  // If event 3 waits on a flag from event 5, and event 5 on a flag from event 3, the chain ends at
  // the second mention of event 3.
  if (std::find(events_.begin(), events_.end(), e) != events_.end())
    return who + ", which waits on this in turn";
  // Eight events may be under explanation at once; a ninth is named without its reason, which
  // bounds the length of the text and the depth of the recursion.
  if (events_.size() >= 8) return who + ", which never runs";
  events_.push_back(e);
  // The reasons are tried in the order in which they stand in the hero's way: getting to the
  // place, then the actor being shown, then the condition. A start event has group -1 and goes
  // straight to its condition.
  const int g = m_.groupOf[static_cast<std::size_t>(e)];
  std::string why;
  if (g >= 0 && !s_.groupInReach[static_cast<std::size_t>(g)])
    why = unreachable(m_.groups[static_cast<std::size_t>(g)]);
  else if (g >= 0 && !s_.groupShown[static_cast<std::size_t>(g)])
    why = hidden(m_.groups[static_cast<std::size_t>(g)]);
  else
    why = condition(e);
  events_.pop_back();
  return who + ", which never runs: " + why;
}

// Works in two passes. A flood over the most open map tells whether any way exists at all; if one
// does, a search for the way with the fewest closed walls finds the wall to blame, and then the
// event that should open it.
std::string Explainer::unreachable(const Group& g) {
  std::vector<bool> zone(cellCount, false);
  for (const int c : g.zone) zone[static_cast<std::size_t>(c)] = true;
  // Everywhere the hero can get with every cell the events can open open, from every place he
  // can be and every cell an event can move him to.
  std::vector<int> seeds = s_.heroCells;
  for (const driver::WorldEvent& ev : m_.world->logic.events)
    for (const driver::Action& a : ev.actions)
      if (a.kind == ActionKind::moveHero) seeds.push_back(cellOf(a.col, a.row));
  const std::vector<bool> open = flood(m_.open, seeds);
  bool any = false;
  for (const int c : g.zone) any |= open[static_cast<std::size_t>(c)];
  const std::string what = g.trigger.kind == TriggerKind::touch
                               ? "the cells from which the hero can touch it"
                           : g.trigger.kind == TriggerKind::hit ? "the rooms it can be in"
                                                                : "its cells";
  if (!any)
    return "no way leads there: " + what + " are walled off from every place the hero can get, " +
           "even with every wall the events take down taken down";
  // The cheapest way there on the open map, counting the walls no state of the search opened:
  // the first of them on it is the wall in the way.
  std::vector<bool> closed(cellCount, false);
  // A changeable cell counts as closed when the hero never stood on it, so one that was opened in
  // a state where he could not get to it is closed too.
  for (std::size_t s = 0; s < m_.slotCell.size(); ++s) {
    const int cell = m_.slotCell[s];
    bool reached = false;
    for (const int h : s_.heroCells) reached |= h == cell;
    closed[static_cast<std::size_t>(cell)] =
        !reached && isFloor(m_.open[static_cast<std::size_t>(cell)]);
  }
  // A cost of -1 marks a cell not yet reached. `from` stays -1 for the hero's own cells, which
  // ends the walk back along the way.
  std::vector<int> cost(cellCount, -1), from(cellCount, -1);
  std::deque<int> todo;
  for (const int h : s_.heroCells) {
    // A cell listed twice is queued once.
    if (cost[static_cast<std::size_t>(h)] == 0) continue;
    cost[static_cast<std::size_t>(h)] = 0;
    todo.push_back(h);
  }
  int found = -1;
  while (!todo.empty()) {
    const int i = todo.front();
    todo.pop_front();
    // Tested when a cell is taken out, not when it is put in, because only then can no cheaper way
    // to it turn up.
    if (zone[static_cast<std::size_t>(i)]) {
      found = i;
      break;
    }
    const int c = i % mapColumns, r = i / mapColumns;
    const int next[4][2] = {{c - 1, r}, {c + 1, r}, {c, r - 1}, {c, r + 1}};
    for (const auto& n : next) {
      if (n[0] < 0 || n[1] < 0 || n[0] >= mapColumns || n[1] >= mapRows) continue;
      const auto k = static_cast<std::size_t>(cellOf(n[0], n[1]));
      if (!isFloor(m_.open[k])) continue;
      const int step = closed[k] ? 1 : 0;
      const int total = cost[static_cast<std::size_t>(i)] + step;
      if (cost[k] >= 0 && cost[k] <= total) continue;
      cost[k] = total;
      from[k] = i;
      // Free steps go to the front and steps onto a closed wall to the back, which keeps the queue
      // in order of cost. A detour of many floor cells thus beats a short way through one more
      // wall.
      if (step == 0)
        todo.push_front(static_cast<int>(k));
      else
        todo.push_back(static_cast<int>(k));
    }
  }
  int wall = -1;
  for (int i = found; i >= 0; i = from[static_cast<std::size_t>(i)])
    if (closed[static_cast<std::size_t>(i)]) wall = i;  // the last one seen is the first on the way
  // This search starts from the hero's cells alone, while the flood also started from cells that
  // events move him to. When the place lies only beyond such a cell, nothing is found and there is
  // no wall to name.
  if (wall < 0) return "the hero never gets to " + what;
  const std::string cell = "cell " + cellText(wall);
  // This catches a key behind its own door: explaining the opener led back here, to the wall
  // already being explained.
  if (std::find(walls_.begin(), walls_.end(), wall) != walls_.end())
    return "the way to it leads through the same " + cell + ": what opens that wall lies behind it";
  std::vector<int> openers;
  const auto& events = m_.world->logic.events;
  for (std::size_t e = 0; e < events.size(); ++e)
    for (const driver::Action& a : events[e].actions)
      if (a.kind == ActionKind::setCell && cellOf(a.col, a.row) == wall && isFloor(a.amount) &&
          std::find(openers.begin(), openers.end(), static_cast<int>(e)) == openers.end())
        openers.push_back(static_cast<int>(e));
  // Must come before event() below, which can return to this method and has to find the wall in
  // the list.
  walls_.push_back(wall);
  std::string out = "the way to it leads through " + cell + ", a wall opened only by ";
  // An opener that never ran carries the chain on. The first one stands in when they all ran, and
  // then the text says that opening the wall did not help.
  int first = openers.front();
  for (const int o : openers)
    if (!s_.eventRan[static_cast<std::size_t>(o)]) {
      first = o;
      break;
    }
  if (openers.size() > 1) out += eventList(openers) + ", of which ";
  out += s_.eventRan[static_cast<std::size_t>(first)]
             ? eventText(m_, first) + ", which opens it only where the hero cannot pass"
             : event(first);
  walls_.pop_back();
  return out;
}

// Used when the hero could get to the place but not while the actor was shown.
std::string Explainer::hidden(const Group& g) {
  const int actor = g.trigger.actor;
  std::vector<int> hiders, showers;
  const auto& events = m_.world->logic.events;
  for (std::size_t e = 0; e < events.size(); ++e)
    for (const driver::Action& a : events[e].actions) {
      if (a.actor != actor) continue;
      // An event that never ran cannot have hidden the actor, so it is not blamed. Events that
      // show it are all gathered, since one that never ran is just what the chain follows next.
      if (a.kind == ActionKind::hideActor && s_.eventRan[e]) hiders.push_back(static_cast<int>(e));
      if (a.kind == ActionKind::showActor) showers.push_back(static_cast<int>(e));
    }
  std::string out = actorText(m_, actor) + " is hidden";
  if (!hiders.empty()) out += " by " + eventText(m_, hiders.front());
  out += " before the hero can get to it, ";
  if (showers.empty()) return out + "and no event shows it again";
  for (const int e : showers)
    if (!s_.eventRan[static_cast<std::size_t>(e)])
      return out + "and the one that shows it again is " + event(e);
  return out + "and it is shown again only where the hero cannot get to it";
}

std::string Explainer::need(const Need& n) {
  const auto& events = m_.world->logic.events;
  if (!n.counter) {
    const bool on = n.low == 1;
    const std::string what = "the flag " + flagName(m_, n.variable) + (on ? " on" : " off");
    std::vector<int> writers;
    for (std::size_t e = 0; e < events.size(); ++e)
      for (const driver::Action& a : events[e].actions)
        if (a.kind == (on ? ActionKind::setFlag : ActionKind::clearFlag) &&
            a.variable == n.variable)
          writers.push_back(static_cast<int>(e));
    // With no event to write the value the chain ends here.
    if (writers.empty())
      return "it needs " + what + ", but no event " + (on ? "sets" : "clears") +
             " it, and it starts " + (on ? "off" : "on");
    // The events were gathered in order, so repeats of one event stand side by side and unique()
    // needs no sort first.
    writers.erase(std::unique(writers.begin(), writers.end()), writers.end());
    for (const int w : writers)
      if (!s_.eventRan[static_cast<std::size_t>(w)])
        return "it needs " + what + ", " + (on ? "set" : "cleared") + " only by " +
               (writers.size() > 1 ? eventList(writers) + ", of which " : std::string()) + event(w);
    return "it needs " + what + ", which the events that " + (on ? "set" : "clear") +
           " it do only where or when it cannot happen";
  }
  const std::string name = counterName(m_, n.variable);
  const int low = s_.counterLow[static_cast<std::size_t>(n.variable)];
  const int high = s_.counterHigh[static_cast<std::size_t>(n.variable)];
  std::string out =
      "it needs the counter " + name + " at " +
      (n.low == n.high ? std::to_string(n.low)
                       : std::to_string(n.low) + " to " + std::to_string(n.high)) +
      ", but it is only ever " +
      (low == high ? std::to_string(low) : std::to_string(low) + " to " + std::to_string(high)) +
      " where the hero can get";
  // The direction comes from where the needed range lies. Needed 5 to 255 and seen 0 to 3: 5 > 3,
  // so look for an event that adds. Needed 0 and seen 2 to 4: look for one that takes away.
  const ActionKind towards = n.low > high ? ActionKind::addCounter : ActionKind::takeCounter;
  // The first such event that never ran continues the chain; without one, the two ranges are the
  // whole reason.
  for (std::size_t e = 0; e < events.size(); ++e)
    for (const driver::Action& a : events[e].actions)
      if (a.kind == towards && a.variable == n.variable && !s_.eventRan[e])
        return out + "; it would be " + (towards == ActionKind::addCounter ? "raised" : "lowered") +
               " by " + event(static_cast<int>(e));
  return out;
}

std::string Explainer::condition(int e) {
  const driver::Condition& c = m_.world->logic.events[static_cast<std::size_t>(e)].condition;
  if (c.empty()) return "it is never tried";
  std::vector<std::pair<std::size_t, bool>> tests;
  std::size_t pos = 0;
  neededTests(c, pos, true, true, tests);
  // The first needed test that never went the right way is the one explained. Each test is judged
  // over all the times the event was tried, so tests can be met one by one at different times
  // without the condition ever holding.
  for (const auto& [k, holds] : tests) {
    const bool met = holds ? s_.testHeld[static_cast<std::size_t>(e)][k]
                           : s_.testFailed[static_cast<std::size_t>(e)][k];
    if (met) continue;
    const Need n = needOf(c[k], holds);
    if (n.low > n.high) return "its condition can never hold";
    return need(n);
  }
  return "its condition never holds where and when its trigger happens: each of its tests holds "
         "at some time, never all at once";
}

}  // namespace

// Cells are numbered row by row, so cell 3 * mapColumns + 14 is column 14, row 3.
std::string cellText(int cell) {
  const int col = cell % mapColumns, row = cell / mapColumns;
  return cellPair(col, row) + " in " + roomName(col, row);
}

std::string eventText(const Model& m, int event) {
  const driver::WorldEvent& e = m.world->logic.events[static_cast<std::size_t>(event)];
  return "event " + std::to_string(event + 1) + " (" + triggerText(m, e.trigger) + ")";
}

std::string groupStep(const Model& m, const Group& g) {
  const driver::Trigger& t = g.trigger;
  switch (t.kind) {
    case TriggerKind::touch:
    case TriggerKind::hit: {
      // The room named is the actor's starting room from the world file, not where it stands when
      // this step is played.
      const driver::WorldActor& a = m.world->actors[t.actor - 1u];
      return std::string(t.kind == TriggerKind::touch ? "touch " : "hit with the boomerang ") +
             actorText(m, t.actor) + " (it starts in " + roomName(a.roomCol, a.roomRow) + ")";
    }
    case TriggerKind::enterCells:
      if (t.col0 == t.col1 && t.row0 == t.row1)
        return "walk onto cell " + cellText(cellOf(t.col0, t.row0));
      return "walk into the cells " + cellPair(t.col0, t.row0) + " to " + cellPair(t.col1, t.row1) +
             " in " + roomName(t.col0, t.row0);
    case TriggerKind::enterRoom:
      return "walk into " + roomName(t.col0, t.row0);
    // The model keeps the start's events out of its groups, so this case is not met for a group it
    // built.
    case TriggerKind::start:
      break;
  }
  return "the start";
}

// Events are parted by "; " and their effects by ", ", as in "event 3 (door on, key + 1); event
// 5". An event with no effect worth words shows its number alone.
std::string effectsText(const Model& m, const std::vector<int>& ran) {
  std::string out;
  for (const int e : ran) {
    std::string did;
    for (const driver::Action& a : m.world->logic.events[static_cast<std::size_t>(e)].actions)
      if (const std::string t = actionText(m, a); !t.empty()) did += (did.empty() ? "" : ", ") + t;
    out += (out.empty() ? "" : "; ") + std::string("event ") + std::to_string(e + 1) +
           (did.empty() ? "" : " (" + did + ")");
  }
  return out;
}

std::string explainNoEnding(const Model& model, const Seen& seen) {
  // Only the first event that ends the game is explained, even if others do so too. A world
  // without one gives an empty text.
  for (std::size_t e = 0; e < model.endsGame.size(); ++e)
    if (model.endsGame[e])
      return "the ending's " + Explainer(model, seen).event(static_cast<int>(e));
  return "";
}

}  // namespace authoring::finish
