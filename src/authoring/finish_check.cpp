// The finish check's search: the world's trigger groups and the cells they need, then a
// breadth-first search over the state the events set and the part of the map the hero is in.
#include "authoring/finish_check.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <set>
#include <span>
#include <tuple>
#include <unordered_map>

#include "actors/actor.h"
#include "authoring/actor_check.h"
#include "authoring/finish_model.h"
#include "graphics/level.h"

namespace authoring {
namespace finish {

using driver::ActionKind;
using driver::TriggerKind;
using graphics::mapColumns;
using graphics::mapRows;
using graphics::roomColumns;
using graphics::roomRows;

// Floor tiles are the numbers below firstWallTile, so this one comparison separates floor from
// wall for the flood, the map's parts and the cells events set.
bool isFloor(uint8_t tile) {
  return tile < graphics::firstWallTile;
}

// Cells are numbered row by row, so cell % mapColumns and cell / mapColumns give the column and
// row back. Nothing is range-checked here: a column past the right edge would come out as a cell
// of the next row.
int cellOf(int col, int row) {
  return row * mapColumns + col;
}

// Spreads in four directions from the seeds over floor cells, with a stack in place of recursion.
// A seed that is a wall or off the map is dropped by visit, so callers may pass seeds without
// testing them first.
std::vector<bool> flood(const std::vector<uint8_t>& cells, const std::vector<int>& seeds) {
  std::vector<bool> reached(cells.size(), false);
  std::vector<int> todo;
  auto visit = [&](int col, int row) {
    if (col < 0 || row < 0 || col >= mapColumns || row >= mapRows) return;
    const auto i = static_cast<std::size_t>(cellOf(col, row));
    // A cell is marked when it is pushed, not when it is popped, so it enters the stack once at
    // most and the loop ends.
    if (reached[i] || !isFloor(cells[i])) return;
    reached[i] = true;
    todo.push_back(static_cast<int>(i));
  };
  for (const int s : seeds) visit(s % mapColumns, s / mapColumns);
  while (!todo.empty()) {
    const int i = todo.back();
    todo.pop_back();
    const int c = i % mapColumns, r = i / mapColumns;
    visit(c - 1, r);
    visit(c + 1, r);
    visit(c, r - 1);
    visit(c, r + 1);
  }
  return reached;
}

namespace {

// The place of an actor as a range of box positions inside one room.
struct Place {
  // The room is given by its top left cell on the map; x and y are pixels inside that room, with
  // both ends included. An exactly known position has low equal to high.
  int roomCol, roomRow, xLow, xHigh, yLow, yHigh;
  // The ordering lets places go into a std::set, where positions a route passes again collapse
  // into one.
  auto operator<=>(const Place&) const = default;
};

// The hero's cells from which his box can overlap an actor's anywhere in `p`: |dx| < 16 and
// |dy| < 16 in the same room, the hero's cell being the one under his box's centre.
void touchCells(const Place& p, std::vector<char>& into) {
  // Two boxes of 16 pixels still overlap when they are 15 apart, hence the minus one; half turns a
  // box's left or top edge into its centre.
  const int px = actors::boxPixels - 1, half = actors::boxPixels / 2;
  // For an actor at exactly x = 32 the hero's x runs from 17 to 47, unless the room's limit cuts
  // it short, and his centre lies over columns (17 + 8) / 16 = 1 to (47 + 8) / 16 = 3.
  const int c0 = (std::max(0, p.xLow - px) + half) / actors::boxPixels;
  const int c1 = (std::min<int>(actors::roomMaxX, p.xHigh + px) + half) / actors::boxPixels;
  const int r0 = (std::max(0, p.yLow - px) + half) / actors::boxPixels;
  const int r1 = (std::min<int>(actors::roomMaxY, p.yHigh + px) + half) / actors::boxPixels;
  // Cells are only ever set here, not cleared, so calls for several places add up to one zone.
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c)
      into[static_cast<std::size_t>(cellOf(p.roomCol + c, p.roomRow + r))] = 1;
}

// Every place an actor whose centre is over `cell` can stand.
Place placeOver(int cell) {
  // The position inside the room comes from the remainders, and taking it off the cell's column
  // and row gives the room's corner. For column 2 of a room the x range is 24 to 39, whose centres
  // 32 to 47 are just that column's pixels; column 0 is cut off at 0 and gives 0 to 7.
  const int col = cell % mapColumns, row = cell / mapColumns;
  const int lc = col % roomColumns, lr = row % roomRows;
  const int half = actors::boxPixels / 2;
  return {col - lc,
          row - lr,
          std::max(0, lc * actors::boxPixels - half),
          std::min<int>(actors::roomMaxX, lc * actors::boxPixels + half - 1),
          std::max(0, lr * actors::boxPixels - half),
          std::min<int>(actors::roomMaxY, lr * actors::boxPixels + half - 1)};
}

// The cell under the middle of the box, which need not be the one under its corner: x = 7 has its
// centre at 15, in column 0, while x = 8 has it at 16, in column 1.
int centreCell(const driver::WorldActor& a) {
  const int half = actors::boxPixels / 2;
  return cellOf(a.roomCol + (a.x + half) / actors::boxPixels,
                a.roomRow + (a.y + half) / actors::boxPixels);
}

// Where actor `row` can be: where it starts, for a script that never walks; on its route,
// where the route repeats in its room and no cell an event changes lies beside it; else
// anywhere on the floor of `walk` it can walk to.
std::vector<Place> actorPlaces(const Model& m, const std::vector<uint8_t>& walk, std::size_t row,
                               bool scriptChanges) {
  // Here `row` counts from 0 in world.actors, while triggers and actions number the actors from 1;
  // the caller takes the one off.
  const driver::WorldFile& w = *m.world;
  const driver::WorldActor& a = w.actors[row];
  std::vector<Place> places;
  // The route is worked out from the actor's own script on the starting map, so it says nothing
  // once some event can give him another script.
  if (!scriptChanges && hasRoute(w, row, m.base)) {
    const Place start{a.roomCol, a.roomRow, a.x, a.x, a.y, a.y};
    // A script without a walk keeps its actor where it starts, whatever the map does.
    if (readScript(a.script).walks.empty()) return {start};
    // Each position the route reports goes in as an exact place, so the result is the route itself
    // and not the whole floor around it.
    std::set<Place> seen{start};
    const Route route = followRoute(a, m.base, [&](const actors::Actor& at, int, bool) {
      seen.insert({at.roomCol, at.roomRow, at.x, at.x, at.y, at.y});
    });
    // A changed cell beside a cell the route's box covers may turn the route: then it is not
    // known, and the actor may be anywhere it can walk.
    std::vector<char> near(cellCount, 0);
    for (const Place& p : seen) {
      // The columns the box covers and one more on each side. At x = 33 the box covers columns 2
      // and 3, so this gives 1 to 4; the high side is rounded up so that a partly covered column
      // counts.
      const int c0 = p.roomCol + p.xLow / actors::boxPixels - 1;
      const int c1 = p.roomCol + (p.xHigh + actors::boxPixels - 1) / actors::boxPixels + 1;
      const int r0 = p.roomRow + p.yLow / actors::boxPixels - 1;
      const int r1 = p.roomRow + (p.yHigh + actors::boxPixels - 1) / actors::boxPixels + 1;
      for (int r = std::max(0, r0); r <= std::min(mapRows - 1, r1); ++r)
        for (int c = std::max(0, c0); c <= std::min(mapColumns - 1, c1); ++c)
          near[static_cast<std::size_t>(cellOf(c, r))] = 1;
    }
    bool turned = false;
    // It is enough that an event can change a cell near the route; whether that event can run is
    // not known yet, as the search has not started.
    for (const int cell : m.slotCell) turned |= near[static_cast<std::size_t>(cell)] != 0;
    // A route that does not repeat, or that leaves by an exit, is not the full list of his places
    // either, so those cases fall through to the flood below.
    if (route.repeats && !route.exit && !turned) return {seen.begin(), seen.end()};
  }
  // The probe's corner cells are seeds beside the centre's cell, because the flood drops a wall
  // seed: an actor whose centre is over a wall still spreads from a corner that is on floor.
  const actors::ProbeCells probe = actors::probeCells(a.x, a.y);
  std::vector<int> seeds{centreCell(a)};
  for (int r : {probe.rowTop, probe.rowBottom})
    for (int c : {probe.colLeft, probe.colRight})
      seeds.push_back(cellOf(a.roomCol + c, a.roomRow + r));
  // His starting cell is added outright, since the flood leaves it out if it is a wall. If it is
  // floor it comes up twice, which does no harm: the zones only mark cells.
  places.push_back(placeOver(centreCell(a)));
  const std::vector<bool> reach = flood(walk, seeds);
  for (int i = 0; i < cellCount; ++i)
    if (reach[static_cast<std::size_t>(i)]) places.push_back(placeOver(i));
  return places;
}

// Decides which events share a group. Only the fields that count for the kind are compared, so a
// difference in the others does not split a group.
bool sameTrigger(const driver::Trigger& a, const driver::Trigger& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case TriggerKind::touch:
    case TriggerKind::hit:
      return a.actor == b.actor;
    case TriggerKind::enterCells:
      // All four bounds must agree: rectangles that merely overlap stay separate groups with zones
      // of their own.
      return std::tie(a.col0, a.row0, a.col1, a.row1) == std::tie(b.col0, b.row0, b.col1, b.row1);
    case TriggerKind::enterRoom:
      return a.col0 == b.col0 && a.row0 == b.row0;
    case TriggerKind::start:
      return true;
  }
  return false;
}

// Visits the tests of a condition and skips the nodes that only join or negate them. A test under
// a negation is therefore passed on just as it stands.
void walkCondition(const driver::Condition& c, auto&& onTest) {
  for (const driver::ConditionNode& n : c)
    if (n.op != driver::ConditionOp::both && n.op != driver::ConditionOp::negate) onTest(n);
}

// One pass over the events collects what they read and change; the index lists made from that
// follow. The model keeps a pointer to `world`, which must outlive it.
Model buildModel(const driver::WorldFile& world, const std::vector<uint8_t>& map) {
  Model m;
  m.world = &world;
  m.base = map;
  const driver::WorldLogic& logic = world.logic;
  const std::size_t actorCount = world.actors.size();
  // slotOf leads from a cell to its place among the changeable cells, or -1 where no event sets
  // it; slotCell leads back. A state stores one tile per slot instead of the whole map.
  m.slotOf.assign(cellCount, -1);
  m.open = map;
  // Actors are numbered from 1 in events, so the tables by actor have one entry more than there
  // are actors.
  std::vector<bool> scriptChanges(actorCount + 1, false);
  m.flagMatters.assign(logic.flags.size(), false);
  m.counterMatters.assign(logic.counters.size(), false);
  m.counterCap.assign(logic.counters.size(), 0);
  m.actorMatters.assign(actorCount + 1, false);
  std::vector<bool> taken(logic.counters.size(), false);
  for (std::size_t e = 0; e < logic.events.size(); ++e) {
    const driver::WorldEvent& ev = logic.events[e];
    walkCondition(ev.condition, [&](const driver::ConditionNode& n) {
      if (!n.counter) {
        m.flagMatters[n.variable] = true;
        return;
      }
      m.counterMatters[n.variable] = true;
      const bool exact =
          n.op == driver::ConditionOp::equal || n.op == driver::ConditionOp::notEqual;
      // The cap is the highest value worth telling apart. A test for equal to 3 gives 4, because 4
      // must still differ from 3; a test of another kind against 3 gives 3. The largest over all
      // tests is kept.
      m.counterCap[n.variable] = std::max(m.counterCap[n.variable], n.value + (exact ? 1 : 0));
    });
    if (ev.trigger.kind == TriggerKind::touch || ev.trigger.kind == TriggerKind::hit)
      m.actorMatters[ev.trigger.actor] = true;
    bool ends = false;
    for (const driver::Action& a : ev.actions) {
      if (a.kind == ActionKind::setCell) {
        const int cell = cellOf(a.col, a.row);
        // A cell that several actions set gets a single slot, so later actions overwrite the same
        // tile in the state.
        if (m.slotOf[static_cast<std::size_t>(cell)] < 0) {
          m.slotOf[static_cast<std::size_t>(cell)] = static_cast<int>(m.slotCell.size());
          m.slotCell.push_back(cell);
        }
        if (isFloor(a.amount)) m.open[static_cast<std::size_t>(cell)] = a.amount;
      }
      if (a.kind == ActionKind::setScript) scriptChanges[a.actor] = true;
      if (a.kind == ActionKind::takeCounter) taken[a.variable] = true;
      ends |= a.kind == ActionKind::endGame;
    }
    // endsGame and groupOf get one entry per event in the order of logic.events, so an event's
    // number indexes both; the early `continue` for start events must not skip either push.
    m.endsGame.push_back(ends);
    // Start events belong to no group: the search runs them once, before its first state, and not
    // as a step the hero can take.
    if (ev.trigger.kind == TriggerKind::start) {
      m.startEvents.push_back(static_cast<int>(e));
      m.groupOf.push_back(-1);
      continue;
    }
    auto g = std::find_if(m.groups.begin(), m.groups.end(),
                          [&](const Group& x) { return sameTrigger(x.trigger, ev.trigger); });
    // Inserting may move the vector's storage, so `g` is taken afresh from insert before it is
    // used.
    if (g == m.groups.end()) g = m.groups.insert(m.groups.end(), Group{ev.trigger, {}, {}});
    // Events keep their order within the group. That matters because runEvents runs them one after
    // another, and a later condition sees what an earlier event changed.
    g->events.push_back(static_cast<int>(e));
    m.groupOf.push_back(static_cast<int>(g - m.groups.begin()));
  }
  // A counter that some action takes from must keep its true value. With a cap of 3, a counter at
  // 5 would be stored as 3, and taking 2 would leave 1 instead of 3.
  for (std::size_t c = 0; c < m.counterCap.size(); ++c)
    if (taken[c] || !m.counterMatters[c]) m.counterCap[c] = -1;
  m.scriptChanges = scriptChanges;
  for (std::size_t f = 0; f < m.flagMatters.size(); ++f)
    if (!m.flagMatters[f]) m.flagsIgnored.push_back(f);
  for (std::size_t c = 0; c < m.counterMatters.size(); ++c) {
    if (!m.counterMatters[c]) m.countersIgnored.push_back(c);
    if (m.counterCap[c] >= 0) m.countersCapped.push_back(c);
  }
  // Whether an actor is hidden is read only for touch and hit triggers, so for the others it is
  // left out of the state.
  for (std::size_t a = 0; a < m.actorMatters.size(); ++a)
    if (!m.actorMatters[a]) m.actorsIgnored.push_back(a);
  // The hero is the first actor, so the world must have at least one.
  m.heroStart = centreCell(world.actors.front());
  return m;
}

// The cells each group needs the hero in, with the actors free to walk the floor of `walk`.
void placeGroups(Model& m, const std::vector<uint8_t>& walk) {
  // Each zone is built from nothing, so this can be run again on the same model when the walkable
  // floor has grown.
  for (Group& g : m.groups) {
    const driver::Trigger& t = g.trigger;
    std::vector<char> zone(cellCount, 0);
    switch (t.kind) {
      case TriggerKind::touch:
      case TriggerKind::hit: {
        // The trigger's actor number counts from 1, the actors' rows from 0; scriptChanges is
        // indexed by the number, unshifted.
        const std::vector<Place> places =
            actorPlaces(m, walk, t.actor - 1u, m.scriptChanges[t.actor]);
        if (t.kind == TriggerKind::touch) {
          for (const Place& p : places) touchCells(p, zone);
          break;
        }
        // The boomerang flies only in the room on the screen, the hero's: the hit is possible
        // wherever the hero shares a room with the actor.
        std::set<std::pair<int, int>> rooms;
        // Only the room matters for a hit, so the many places in one room shrink to a single entry
        // first.
        for (const Place& p : places) rooms.insert({p.roomCol, p.roomRow});
        for (const auto& [rc, rr] : rooms)
          for (int r = rr; r < rr + roomRows; ++r)
            for (int c = rc; c < rc + roomColumns; ++c)
              zone[static_cast<std::size_t>(cellOf(c, r))] = 1;
        break;
      }
      case TriggerKind::enterCells:
        // The rectangle's last row and column belong to it, unlike the room below, which is its
        // corner plus a size.
        for (int r = t.row0; r <= t.row1; ++r)
          for (int c = t.col0; c <= t.col1; ++c) zone[static_cast<std::size_t>(cellOf(c, r))] = 1;
        break;
      case TriggerKind::enterRoom:
        for (int r = t.row0; r < t.row0 + roomRows; ++r)
          for (int c = t.col0; c < t.col0 + roomColumns; ++c)
            zone[static_cast<std::size_t>(cellOf(c, r))] = 1;
        break;
      case TriggerKind::start:
        break;
    }
    g.zone.clear();
    // Going through the cells in rising order leaves the zone sorted and without duplicates, which
    // the binary search in heroCanBeIn needs.
    for (int c = 0; c < cellCount; ++c)
      if (zone[static_cast<std::size_t>(c)]) g.zone.push_back(c);
  }
}

// The parts of the map, for one form of its changeable cells.
struct MapParts {
  std::vector<int32_t> label;   // by cell: the floor part it is in, or -1 for a wall
  std::vector<int32_t> lowest;  // by part: its lowest cell
  std::vector<std::vector<int32_t>> groupParts;  // by group: the parts its cells lie in, sorted
};

// The steps between states kept for the lock-out's search, at most: 64 MB of them.
constexpr std::size_t maxEdges = std::size_t{1} << 23;

// A Search is for one run: its tables only grow. states_ and links_ share their indices, with 0
// the start, and so do partsCache_ and forms_. The model is held by reference and its zones must
// not change while the Search is in use, since the cached parts are derived from them.
class Search {
 public:
  Search(const Model& model, const FinishLimits& limits) : m_(model), limits_(limits) {}

  FinishResult run();
  // The map with every cell that is floor in some form the search reached made floor.
  std::vector<uint8_t> everFloor() const;

 private:
  std::string encode(const Values& v) const;
  Values decode(const std::string& key) const;
  void normalise(Values& v) const;
  const MapParts& parts(const std::vector<uint8_t>& tiles);
  bool heroCanBeIn(const Values& v, const MapParts& p, std::size_t group) const;
  // Runs `events` on `v`: the ones that ran, and the move and the ending they made.
  void runEvents(const std::vector<int>& events, Values& v, std::vector<int>& ran,
                 std::optional<int>& moveTo, std::optional<int>& ended, bool record);
  int place(const MapParts& p, int cell) const;
  void see(const Values& v);
  std::vector<std::string> stepsTo(int state) const;
  std::vector<driver::Trigger> happeningsTo(int state) const;

  // Kept by reference, so the model must live as long as the search.
  const Model& m_;
  FinishLimits limits_;
  std::unordered_map<std::string, std::size_t> partsIndex_;
  // A deque, because push_back on it leaves references to its elements valid: run holds the parts
  // of one form while it asks for another's.
  std::deque<MapParts> partsCache_;
  std::unordered_map<std::string, int> stateIndex_;
  // The states found so far in the order of finding, as encoded keys. This is also the queue of
  // the breadth-first search: run reads it by index while adding to its end.
  std::vector<std::string> states_;
  // How a state was first reached: from which state, by which group, and the events that ran. The
  // start keeps parent -1, where stepsTo and happeningsTo stop.
  struct Link {
    int parent = -1;
    int group = -1;
    std::vector<int> ran;
  };
  std::vector<Link> links_;
  Seen seen_;
  std::set<std::pair<std::size_t, int32_t>> heroParts_;  // (map form, part) seen
  std::vector<std::vector<uint8_t>> forms_;              // the map forms, by index
};

std::vector<uint8_t> Search::everFloor() const {
  // Starting from the base map keeps as floor what was floor at first, even if a form turns it
  // into a wall.
  std::vector<uint8_t> cells = m_.base;
  for (const std::vector<uint8_t>& form : forms_)
    for (std::size_t s = 0; s < form.size(); ++s)
      if (isFloor(form[s])) cells[static_cast<std::size_t>(m_.slotCell[s])] = form[s];
  return cells;
}

// Packs a state into bytes: the flags and hidden actors that matter as bits, eight to a byte from
// the lowest up, then a byte per counter that matters, a byte per slot's tile, and the hero's cell
// in four bytes, lowest first. The layout depends on the model alone, so no lengths are stored,
// and decode must follow the same order.
std::string Search::encode(const Values& v) const {
  std::string key;
  uint8_t bits = 0;
  int n = 0;
  auto bit = [&](bool b) {
    bits = static_cast<uint8_t>(bits | (b ? 1 << n : 0));
    if (++n == 8) {
      key.push_back(static_cast<char>(bits));
      bits = 0;
      n = 0;
    }
  };
  for (std::size_t f = 0; f < v.state.flags.size(); ++f)
    if (m_.flagMatters[f]) bit(v.state.flags[f] != 0);
  for (std::size_t a = 0; a < v.hidden.size(); ++a)
    if (m_.actorMatters[a]) bit(v.hidden[a] != 0);
  // A part-filled byte is written out before the counters. Ten bits take two bytes; with exactly
  // eight nothing is pending, and decode steps on under the same test.
  if (n > 0) key.push_back(static_cast<char>(bits));
  for (std::size_t c = 0; c < v.state.counters.size(); ++c)
    if (m_.counterMatters[c]) key.push_back(static_cast<char>(v.state.counters[c]));
  key.append(v.tiles.begin(), v.tiles.end());
  for (int s = 0; s < 32; s += 8) key.push_back(static_cast<char>((v.hero >> s) & 0xFF));
  return key;
}

// Rebuilds the values from a key. What encode left out comes back as 0, which is also what
// normalise sets it to, so a decoded state can be compared directly with a normalised one.
Values Search::decode(const std::string& key) const {
  Values v;
  v.state.flags.assign(m_.flagMatters.size(), 0);
  v.state.counters.assign(m_.counterMatters.size(), 0);
  v.hidden.assign(m_.actorMatters.size(), 0);
  std::size_t at = 0;
  int n = 0;
  auto bit = [&] {
    // The shift binds tighter than the &, so this moves bit n to the bottom and then keeps it
    // alone.
    const bool b = (static_cast<uint8_t>(key[at]) >> n & 1) != 0;
    if (++n == 8) {
      ++at;
      n = 0;
    }
    return b;
  };
  for (std::size_t f = 0; f < v.state.flags.size(); ++f)
    if (m_.flagMatters[f]) v.state.flags[f] = bit() ? 1 : 0;
  for (std::size_t a = 0; a < v.hidden.size(); ++a)
    if (m_.actorMatters[a]) v.hidden[a] = bit() ? 1 : 0;
  if (n > 0) ++at;
  for (std::size_t c = 0; c < v.state.counters.size(); ++c)
    if (m_.counterMatters[c]) v.state.counters[c] = static_cast<uint8_t>(key[at++]);
  v.tiles.assign(key.begin() + static_cast<std::ptrdiff_t>(at),
                 key.begin() + static_cast<std::ptrdiff_t>(at + m_.slotCell.size()));
  at += m_.slotCell.size();
  v.hero = 0;
  // Each byte goes through uint8_t first; a negative char would otherwise spread its sign over the
  // higher bytes of the cell number.
  for (int s = 0; s < 32; s += 8)
    v.hero |= static_cast<int32_t>(static_cast<uint8_t>(key[at++])) << s;
  return v;
}

void Search::normalise(Values& v) const {
  // What no condition reads is left out of the state, so states that differ only there are one.
  for (const std::size_t f : m_.flagsIgnored) v.state.flags[f] = 0;
  // These calls work on values in place and must come before encode: a counter above its cap would
  // otherwise make a separate key for a state that behaves the same. With a cap of 4, values 4 and
  // 9 are both kept as 4.
  for (const std::size_t c : m_.countersIgnored) v.state.counters[c] = 0;
  for (const std::size_t c : m_.countersCapped)
    v.state.counters[c] =
        static_cast<uint8_t>(std::min<int>(v.state.counters[c], m_.counterCap[c]));
  for (const std::size_t a : m_.actorsIgnored) v.hidden[a] = 0;
}

// Labels the connected floor of one form of the map and lists the parts each group's zone touches.
// The result is cached under the tiles, since many states share a form and the labelling goes over
// the whole map.
const MapParts& Search::parts(const std::vector<uint8_t>& tiles) {
  const std::string key(tiles.begin(), tiles.end());
  if (const auto it = partsIndex_.find(key); it != partsIndex_.end())
    return partsCache_[it->second];
  std::vector<uint8_t> cells = m_.base;
  for (std::size_t s = 0; s < tiles.size(); ++s)
    cells[static_cast<std::size_t>(m_.slotCell[s])] = tiles[s];
  MapParts p;
  p.label.assign(cellCount, -1);
  std::vector<int> todo;
  for (int i = 0; i < cellCount; ++i) {
    if (p.label[static_cast<std::size_t>(i)] >= 0 || !isFloor(cells[static_cast<std::size_t>(i)]))
      continue;
    const auto part = static_cast<int32_t>(p.lowest.size());
    p.lowest.push_back(i);
    p.label[static_cast<std::size_t>(i)] = part;
    todo.push_back(i);
    while (!todo.empty()) {
      const int j = todo.back();
      todo.pop_back();
      const int c = j % mapColumns, r = j / mapColumns;
      const int next[4][2] = {{c - 1, r}, {c + 1, r}, {c, r - 1}, {c, r + 1}};
      for (const auto& n : next) {
        if (n[0] < 0 || n[1] < 0 || n[0] >= mapColumns || n[1] >= mapRows) continue;
        const auto k = static_cast<std::size_t>(cellOf(n[0], n[1]));
        if (p.label[k] >= 0 || !isFloor(cells[k])) continue;
        p.label[k] = part;
        todo.push_back(static_cast<int>(k));
      }
    }
  }
  // Holding the group's number instead of a flag saves clearing the list between groups: a stamp
  // from an earlier group simply does not match.
  std::vector<int> stamp(p.lowest.size(), -1);  // the last group a part was taken for
  for (std::size_t g = 0; g < m_.groups.size(); ++g) {
    std::vector<int32_t> in;
    for (const int c : m_.groups[g].zone) {
      const int32_t part = p.label[static_cast<std::size_t>(c)];
      if (part < 0 || stamp[static_cast<std::size_t>(part)] == static_cast<int>(g)) continue;
      stamp[static_cast<std::size_t>(part)] = static_cast<int>(g);
      in.push_back(part);
    }
    // Sorted for the binary search in heroCanBeIn; the zone's order by cell need not be the order
    // of the part numbers.
    std::sort(in.begin(), in.end());
    p.groupParts.push_back(std::move(in));
  }
  // The size before the push is the index the new entry will get. forms_ grows in the same step,
  // so one index serves both.
  partsIndex_.emplace(key, partsCache_.size());
  forms_.push_back(tiles);
  partsCache_.push_back(std::move(p));
  return partsCache_.back();
}

// Replaces the hero's cell by the lowest cell of his part. If a part holds cells 40, 41 and 52, a
// hero on 52 is stored as 40, so states that differ only in where he stands within it are one.
int Search::place(const MapParts& p, int cell) const {
  // A hero moved onto a wall, or walled in where he stands, cannot take a step: his probe
  // finds the wall under him whichever way he goes. He stays on that cell.
  const int32_t part = p.label[static_cast<std::size_t>(cell)];
  return part >= 0 ? p.lowest[static_cast<std::size_t>(part)] : cell;
}

// The hero can walk to any cell of his part, so it is enough that the zone touches that part. On a
// wall he has no part, and only his own cell counts.
bool Search::heroCanBeIn(const Values& v, const MapParts& p, std::size_t group) const {
  const int32_t part = p.label[static_cast<std::size_t>(v.hero)];
  if (part < 0)
    return std::binary_search(m_.groups[group].zone.begin(), m_.groups[group].zone.end(), v.hero);
  return std::binary_search(p.groupParts[group].begin(), p.groupParts[group].end(), part);
}

// Events run in order on the same `v`, each condition being tested only when its turn comes. `ran`
// is added to, while moveTo and ended are written only when an action sets them, so the caller
// must clear them between calls.
void Search::runEvents(const std::vector<int>& events, Values& v, std::vector<int>& ran,
                       std::optional<int>& moveTo, std::optional<int>& ended, bool record) {
  const driver::WorldLogic& logic = m_.world->logic;
  for (const int e : events) {
    const driver::WorldEvent& ev = logic.events[static_cast<std::size_t>(e)];
    if (record) {
      seen_.eventTried[static_cast<std::size_t>(e)] = true;
      // Each test of the condition on its own, for the explanations.
      for (std::size_t k = 0; k < ev.condition.size(); ++k) {
        const driver::ConditionNode& n = ev.condition[k];
        if (n.op == driver::ConditionOp::both || n.op == driver::ConditionOp::negate) continue;
        // The single node is tested alone, whatever the rest of the condition says, so one test
        // can be recorded as held while the event as a whole does not run.
        const bool held = driver::conditionHolds(std::span(&n, 1), v.state);
        (held ? seen_.testHeld : seen_.testFailed)[static_cast<std::size_t>(e)][k] = 1;
      }
    }
    if (!driver::conditionHolds(ev.condition, v.state)) continue;
    ran.push_back(e);
    if (record) seen_.eventRan[static_cast<std::size_t>(e)] = true;
    for (const driver::Action& a : ev.actions) {
      switch (a.kind) {
        case ActionKind::setFlag:
          v.state.flags[a.variable] = 1;
          break;
        case ActionKind::clearFlag:
          v.state.flags[a.variable] = 0;
          break;
        case ActionKind::addCounter:
          // Counters stop at 255 and, below, at 0 instead of wrapping: 250 plus 10 gives 255, and
          // 3 less 5 gives 0.
          v.state.counters[a.variable] =
              static_cast<uint8_t>(std::min(255, v.state.counters[a.variable] + a.amount));
          break;
        case ActionKind::takeCounter:
          v.state.counters[a.variable] =
              static_cast<uint8_t>(std::max(0, v.state.counters[a.variable] - a.amount));
          break;
        case ActionKind::setCell:
          // The slot cannot be -1 here, because buildModel gave one to the cell of each setCell
          // action.
          v.tiles[static_cast<std::size_t>(
              m_.slotOf[static_cast<std::size_t>(cellOf(a.col, a.row))])] = a.amount;
          break;
        case ActionKind::hideActor:
          v.hidden[a.actor] = 1;
          break;
        case ActionKind::showActor:
          v.hidden[a.actor] = 0;
          break;
        case ActionKind::moveHero:
          // Only noted here: the caller places the hero after all the events have run, on the map
          // as they left it, and the last move wins.
          moveTo = cellOf(a.col, a.row);
          break;
        case ActionKind::endGame:
          // The return leaves the remaining actions and events of the group unrun.
          ended = e;
          return;  // nothing more runs
        default:
          break;  // lines, scripts and songs change nothing the search follows
      }
    }
  }
}

// Widens the record of what each flag and counter has been. It is given decoded states, so
// variables that no condition reads show as 0 and capped counters no higher than their cap.
void Search::see(const Values& v) {
  for (std::size_t f = 0; f < v.state.flags.size(); ++f) {
    if (v.state.flags[f])
      seen_.flagOn[f] = true;
    else
      seen_.flagOff[f] = true;
  }
  for (std::size_t c = 0; c < v.state.counters.size(); ++c) {
    seen_.counterLow[c] = std::min<int>(seen_.counterLow[c], v.state.counters[c]);
    seen_.counterHigh[c] = std::max<int>(seen_.counterHigh[c], v.state.counters[c]);
  }
}

// Walks the links back to the start and then writes them out in forward order. A state's link is
// made when it is first found, so the chain has the fewest steps that lead there.
std::vector<std::string> Search::stepsTo(int state) const {
  std::vector<int> chain;
  for (int s = state; s >= 0 && links_[static_cast<std::size_t>(s)].parent >= 0;
       s = links_[static_cast<std::size_t>(s)].parent)
    chain.push_back(s);
  std::vector<std::string> steps;
  if (!links_.front().ran.empty())
    steps.push_back("at the start: " + effectsText(m_, links_.front().ran));
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const Link& l = links_[static_cast<std::size_t>(*it)];
    steps.push_back(groupStep(m_, m_.groups[static_cast<std::size_t>(l.group)]) + ": " +
                    effectsText(m_, l.ran));
  }
  return steps;
}

// The same chain as in stepsTo, but as triggers; what ran at the start is not in it, as no trigger
// of the hero's brought it about.
std::vector<driver::Trigger> Search::happeningsTo(int state) const {
  std::vector<driver::Trigger> out;
  for (int s = state; s >= 0 && links_[static_cast<std::size_t>(s)].parent >= 0;
       s = links_[static_cast<std::size_t>(s)].parent)
    out.push_back(
        m_.groups[static_cast<std::size_t>(links_[static_cast<std::size_t>(s)].group)].trigger);
  std::reverse(out.begin(), out.end());
  return out;
}

FinishResult Search::run() {
  const driver::WorldLogic& logic = m_.world->logic;
  const std::size_t events = logic.events.size();
  FinishResult result;
  result.hasEnding = std::find(m_.endsGame.begin(), m_.endsGame.end(), true) != m_.endsGame.end();
  // With no event that ends the game there is nothing to search for, and the result says so
  // through hasEnding.
  if (!result.hasEnding) return result;
  seen_.groupInReach.assign(m_.groups.size(), false);
  seen_.groupShown.assign(m_.groups.size(), false);
  seen_.eventTried.assign(events, false);
  seen_.eventRan.assign(events, false);
  for (const driver::WorldEvent& e : logic.events) {
    seen_.testHeld.emplace_back(e.condition.size(), 0);
    seen_.testFailed.emplace_back(e.condition.size(), 0);
  }
  seen_.flagOn.assign(logic.flags.size(), false);
  seen_.flagOff.assign(logic.flags.size(), false);
  // Low begins at the top and high at the bottom, so the first state seen sets both.
  seen_.counterLow.assign(logic.counters.size(), 255);
  seen_.counterHigh.assign(logic.counters.size(), 0);

  const auto began = std::chrono::steady_clock::now();
  // The first state: the start's events run in the first frame, before the hero moves.
  Values first;
  for (const driver::WorldVariable& f : logic.flags) first.state.flags.push_back(f.start);
  for (const driver::WorldVariable& c : logic.counters) first.state.counters.push_back(c.start);
  first.hidden.assign(m_.actorMatters.size(), 0);
  // The tiles follow slotCell's order, the same that encode, parts and the setCell action use.
  for (const int cell : m_.slotCell) first.tiles.push_back(m_.base[static_cast<std::size_t>(cell)]);
  first.hero = m_.heroStart;
  Link start;
  std::optional<int> moveTo, ended;
  runEvents(m_.startEvents, first, start.ran, moveTo, ended, true);
  if (moveTo) first.hero = *moveTo;
  normalise(first);
  // Asking for the parts also puts the starting form into the cache, which the lookup with at() in
  // the loop below depends on.
  first.hero = place(parts(first.tiles), first.hero);
  links_.push_back(start);
  // The start's own events may end the game; then no state is stored, and the walkthrough is just
  // what they did.
  if (ended) {
    result.finishable = true;
    result.walkthrough = stepsTo(0);
    result.states = 1;
    return result;
  }
  states_.push_back(encode(first));
  stateIndex_.emplace(states_.back(), 0);

  // The steps between states, as pairs of from and to, kept for the lock-out's search after the
  // main loop.
  std::vector<std::pair<int, int>> edges;
  std::vector<bool> finishes;  // by state: an ending is one step away
  std::optional<std::pair<int, Link>> goal;
  // states_ grows inside the loop, so it is walked by index and its size read anew each time;
  // iterators would not survive the growth.
  for (std::size_t s = 0; s < states_.size(); ++s) {
    if (states_.size() >= limits_.maxStates) {
      result.bounded = true;
      result.bound =
          std::to_string(limits_.maxStates) + (limits_.maxStates == 1 ? " state" : " states");
      break;
    }
    // The clock is read only once in 256 states, so the search can run a little past its time.
    if ((s & 255) == 0 && std::chrono::steady_clock::now() - began > limits_.maxTime) {
      result.bounded = true;
      // Four characters are kept of the number: a count of 2500 becomes 2.50.
      result.bound = std::to_string(limits_.maxTime.count() / 1000.0).substr(0, 4) + " seconds";
      break;
    }
    // A copy taken out of the key, since adding states below may move the strings in states_.
    const Values v = decode(states_[s]);
    see(v);
    finishes.push_back(false);
    // at() cannot miss, because a state's tiles went through parts before the state was stored.
    const std::size_t form = partsIndex_.at(std::string(v.tiles.begin(), v.tiles.end()));
    {
      const MapParts& here = partsCache_[form];
      const int32_t part = here.label[static_cast<std::size_t>(v.hero)];
      // A hero on a wall has no part, so his cell is stored as a negative number: cell 0 as -1,
      // cell 5 as -6. These cannot clash with part numbers, which start at 0.
      heroParts_.insert({form, part >= 0 ? part : -1 - v.hero});
    }
    for (std::size_t g = 0; g < m_.groups.size(); ++g) {
      const Group& group = m_.groups[g];
      const MapParts& here = partsCache_[form];
      if (!heroCanBeIn(v, here, g)) continue;
      // Being in reach and having the actor shown are noted apart, so the explanation can tell a
      // place the hero cannot get to from an actor who is hidden there.
      seen_.groupInReach[g] = true;
      const bool actorTrigger =
          group.trigger.kind == TriggerKind::touch || group.trigger.kind == TriggerKind::hit;
      if (actorTrigger && v.hidden[group.trigger.actor]) continue;
      seen_.groupShown[g] = true;
      Values next = v;
      Link link{static_cast<int>(s), static_cast<int>(g), {}};
      moveTo.reset();
      ended.reset();
      runEvents(group.events, next, link.ran, moveTo, ended, true);
      if (ended) {
        finishes[s] = true;
        // The first ending found is the one with the fewest steps. The search still goes on,
        // because a lock-out can only be judged once all states are known.
        if (!goal) goal = {static_cast<int>(s), link};
        continue;
      }
      if (link.ran.empty()) continue;
      normalise(next);
      // Events that ran but changed nothing the search keeps lead back to this state.
      if (!moveTo && next.state.flags == v.state.flags && next.state.counters == v.state.counters &&
          next.hidden == v.hidden && next.tiles == v.tiles)
        continue;
      // Where the hero is after it: where a move put him; else where the trigger found him,
      // in whichever part of the changed map that is.
      std::vector<int32_t> heroes;
      const MapParts& after = parts(next.tiles);
      const MapParts& before = partsCache_[form];
      if (moveTo) {
        heroes.push_back(place(after, *moveTo));
      } else if (next.tiles == v.tiles) {
        // The map is unchanged, so his stored cell still stands for the same part.
        heroes.push_back(v.hero);
      } else {
        // A changed tile may split his part, as when a door shuts. He may have set off the trigger
        // from any zone cell of his old part, so each new part holding such a cell gives a state
        // of its own.
        const int32_t part = before.label[static_cast<std::size_t>(v.hero)];
        for (const int c : group.zone)
          if (part < 0 ? c == v.hero : before.label[static_cast<std::size_t>(c)] == part)
            heroes.push_back(place(after, c));
        // Many zone cells fall into the same new part and give the same cell; one of each is
        // enough.
        std::sort(heroes.begin(), heroes.end());
        heroes.erase(std::unique(heroes.begin(), heroes.end()), heroes.end());
      }
      for (const int32_t hero : heroes) {
        next.hero = hero;
        std::string key = encode(next);
        // The index offered is the one the state will get if it is new; for a known key emplace
        // leaves the old index, and `it` leads to it.
        const auto [it, added] =
            stateIndex_.emplace(std::move(key), static_cast<int>(states_.size()));
        if (added) {
          states_.push_back(it->first);
          // Pushed together with the state so that the two lists stay in step; a state found again
          // keeps its first link.
          links_.push_back(link);
        }
        // A step back to the same state tells the lock-out's search nothing.
        if (it->second == static_cast<int>(s)) continue;
        if (edges.size() < maxEdges)
          edges.emplace_back(static_cast<int>(s), it->second);
        else
          result.lockOutUnchecked = true;
      }
      // Each form holds labels for the whole map, so their number is limited too. This break
      // leaves only the loop over groups; the test after it leaves the outer one.
      if (partsCache_.size() > 512) {
        result.bounded = true;
        result.bound = "512 forms of the map";
        break;
      }
    }
    if (result.bounded) break;
  }
  result.states = states_.size();
  for (const std::pair<std::size_t, int32_t>& hp : heroParts_) {
    if (hp.second < 0) {
      // Undoes the negative form used above: -6 gives cell 5 again.
      seen_.heroCells.push_back(-1 - hp.second);
      continue;
    }
    const MapParts& p = partsCache_[hp.first];
    for (int c = 0; c < cellCount; ++c)
      if (p.label[static_cast<std::size_t>(c)] == hp.second) seen_.heroCells.push_back(c);
  }
  if (goal) {
    result.finishable = true;
    // The ending is no state of its own, so its link is put past the last one just long enough to
    // write out the chain, then taken off again.
    links_.push_back(goal->second);
    result.walkthrough = stepsTo(static_cast<int>(links_.size()) - 1);
    result.happenings = happeningsTo(static_cast<int>(links_.size()) - 1);
    links_.pop_back();
    // A state not yet expanded, or whose steps were dropped, would look as if no ending followed
    // from it, so a lock-out is judged only on the full search.
    if (result.bounded || result.lockOutUnchecked) return result;
    // A state from which no ending can be reached, the nearest the start: a lock-out. The
    // steps into each state, grouped by the state they lead to.
    std::vector<std::size_t> begins(states_.size() + 1, 0);
    // Counts the steps into each state, then sums them into ranges: the sources for state t lie in
    // `from` between begins[t] and begins[t + 1]. Steps 0 to 1, 0 to 2 and 1 to 2 give begins 0,
    // 0, 1, 3 and from 0, 0, 1.
    for (const auto& e : edges) ++begins[static_cast<std::size_t>(e.second) + 1];
    for (std::size_t i = 1; i < begins.size(); ++i) begins[i] += begins[i - 1];
    std::vector<int> from(edges.size());
    {
      // A copy of the range starts to move along while filling, so that begins itself stays intact
      // for the search below.
      std::vector<std::size_t> at(begins.begin(), begins.end() - 1);
      for (const auto& e : edges) from[at[static_cast<std::size_t>(e.second)]++] = e.first;
    }
    std::vector<bool> can(states_.size(), false);
    std::vector<int> todo;
    for (std::size_t s = 0; s < finishes.size(); ++s)
      if (finishes[s]) {
        can[s] = true;
        todo.push_back(static_cast<int>(s));
      }
    // Goes backwards over the steps from the states one step from an ending; whatever it does not
    // mark has no way to one.
    while (!todo.empty()) {
      const int s = todo.back();
      todo.pop_back();
      for (std::size_t k = begins[static_cast<std::size_t>(s)];
           k < begins[static_cast<std::size_t>(s) + 1]; ++k)
        if (!can[static_cast<std::size_t>(from[k])]) {
          can[static_cast<std::size_t>(from[k])] = true;
          todo.push_back(from[k]);
        }
    }
    // States are numbered in the order they were found, so the first unmarked one is among those
    // with the fewest steps from the start.
    for (std::size_t s = 0; s < states_.size(); ++s)
      if (!can[s]) {
        result.lockOut = stepsTo(static_cast<int>(s));
        break;
      }
    return result;
  }
  // An explanation needs the whole search: after a bound was hit, an ending might lie in the
  // states not seen.
  if (!result.bounded) result.fault = explainNoEnding(m_, seen_);
  return result;
}

}  // namespace

bool searchable(const driver::WorldFile& world) {
  // The reader's rules (every index, cell and condition in range), and every start in a room
  // of the map: what the search takes for granted.
  try {
    (void)driver::parseWorldFile(driver::encodeWorldFile(world));
  } catch (const std::exception&) {
    return false;
  }
  // Room corners must be multiples of the room's size and the whole room must fit on the map; the
  // cell arithmetic in placeOver and centreCell counts on both.
  return std::all_of(world.actors.begin(), world.actors.end(), [](const driver::WorldActor& a) {
    return a.roomCol >= 0 && a.roomRow >= 0 && a.roomCol % roomColumns == 0 &&
           a.roomRow % roomRows == 0 && a.roomCol + roomColumns <= mapColumns &&
           a.roomRow + roomRows <= mapRows && a.x >= 0 && a.x <= actors::roomMaxX && a.y >= 0 &&
           a.y <= actors::roomMaxY;
  });
}

}  // namespace finish

FinishResult checkFinish(const driver::WorldFile& world, const std::vector<uint8_t>& map,
                         const FinishLimits& limits) {
  // The size is checked first because buildModel and the search index the map by cell without
  // testing it.
  if (map.size() != static_cast<std::size_t>(finish::cellCount) || !finish::searchable(world))
    return {};
  finish::Model model = finish::buildModel(world, map);
  // An actor walks the floor of every form the map takes: it may cross a door while it is open
  // and be shut out when it closes. The forms are those the search reaches, which depend on
  // where the actors can be, so the two are taken in turn from the map as it starts until
  // the floor stops growing.
  std::vector<uint8_t> walk = map;
  for (;;) {
    // Only the zones depend on `walk`, so the model is built once and just these are redone; the
    // Search is new each round, as its cached parts belong to the old zones.
    finish::placeGroups(model, walk);
    finish::Search search(model, limits);
    FinishResult result = search.run();
    std::vector<uint8_t> wider = search.everFloor();
    // When the floor comes out as it went in, another round would give the same zones, so this
    // result stands. A bounded search has not seen all forms, so its floor is not carried further.
    if (result.bounded || wider == walk) return result;
    walk = std::move(wider);
  }
}

// Only a world proven to have no way to its ending is added as a fault; an undecided search and a
// lock-out are warnings. A world with no ending at all is passed over in silence.
void reportFinish(const FinishResult& result, CheckReport& report) {
  if (!result.hasEnding) return;
  auto numbered = [](const std::vector<std::string>& steps) {
    std::string s;
    for (std::size_t i = 0; i < steps.size(); ++i)
      s += (i ? "; " : "") + std::to_string(i + 1) + ". " + steps[i];
    return s;
  };
  // A bound hit after an ending was found brings no warning, since the world is then known to be
  // finishable.
  if (result.bounded && !result.finishable)
    report.warn("the search for a way to the ending stopped at its bound of " + result.bound +
                " before it had seen every state: the world is neither proven finishable nor "
                "found unfinishable");
  if (!result.fault.empty())
    report.add(FaultKind::unfinishable, "no ending can be reached: " + result.fault);
  if (result.lockOutUnchecked)
    report.warn("the search took too many steps between its " + std::to_string(result.states) +
                " states to look for a way the hero can lock himself out of the ending");
  if (!result.lockOut.empty())
    report.warn("the hero can lock himself out of the ending: " + numbered(result.lockOut) +
                "; from there no ending can be reached");
}

}  // namespace authoring
