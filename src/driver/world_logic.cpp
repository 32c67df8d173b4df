// The world file's version 2 logic: its reader, its writer and the conditions' evaluation.
#include "driver/world_logic.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "driver/world_reader.h"
#include "graphics/level.h"

namespace driver {
namespace {

// A test packs the kind and the index of its variable into one byte, which leaves seven bits for
// the index, 0 to 127, as the limits of 128 flags and 128 counters need. So 0x83 is counter 3 and
// 0x03 is flag 3.
constexpr uint8_t counterBit = 0x80;  // in a test's variable byte: a counter, else a flag

// The highest actor named is one less than the count because actors are numbered from 1 and the
// last row is the boomerang: with 4 actors and `first` 2 the text is "2 to 3".
std::string actorRange(size_t actorCount, uint8_t first) {
  return std::to_string(first) + " to " + std::to_string(actorCount - 1);
}

// Reads a count byte, then for each variable its name and its start byte. `highest` bounds the
// start: 1 for flags, and 255 for counters, which no byte can exceed. The messages number
// variables from 0, the same index that tests and actions use.
void readVariables(WorldReader& in, const std::string& kind, size_t most, uint8_t highest,
                   std::vector<WorldVariable>& into) {
  // The offset is taken before the read, since u8 moves the reader on and an error must carry the
  // byte where the faulty field starts. The other offsets kept in this way below serve the same
  // purpose.
  const size_t countAt = in.offset();
  const uint8_t count = in.u8("the " + kind + " count");
  if (count > most)
    in.fail(countAt, "the " + kind + " count " + std::to_string(count) + " is outside 0 to " +
                         std::to_string(most));
  for (size_t i = 0; i < count; ++i) {
    const std::string who = kind + " " + std::to_string(i);
    WorldVariable v;
    v.name = in.string(who + "'s name");
    const size_t startAt = in.offset();
    v.start = in.u8(who + "'s start");
    if (v.start > highest)
      in.fail(startAt, who + ": its start " + std::to_string(v.start) + " is outside 0 to " +
                           std::to_string(highest));
    into.push_back(std::move(v));
  }
}

// Reads the condition's bytes, `at` the file offset of the first, as one node and what it
// is followed by; `pos` moves past them.
class ConditionReader {
 public:
  // `who` and `logic` are kept as references, so both must outlive the reader. `logic` must
  // already hold the world's flags and counters, because each test's index is checked against
  // their number.
  ConditionReader(std::span<const uint8_t> bytes, size_t at, const std::string& who,
                  const WorldLogic& logic)
      : bytes_(bytes), at_(at), who_(who), logic_(logic) {}

  // Returns the nodes in the prefix order of the bytes. No bytes give an empty condition;
  // otherwise the bytes must form exactly one node with its operands, so two tests in a row
  // without an and before them are refused as bytes after the end.
  Condition read() {
    Condition nodes;
    if (bytes_.empty()) return nodes;
    // The nesting is judged once the node is read: 255 bytes keep the recursion shallow.
    node(nodes);
    // The depth check answers with a node's index, which nodeAt_ turns into a byte position. The
    // two differ because and/not take one byte and a test three.
    if (const std::optional<size_t> deep = firstNodeTooDeep(nodes))
      fail(nodeAt_[*deep], "more than " + std::to_string(maxConditionDepth) + " nested and/not");
    if (pos_ != bytes_.size())
      fail(pos_, std::to_string(bytes_.size() - pos_) + " bytes follow the condition's end");
    return nodes;
  }

 private:
  // `pos` counts from the condition's first byte; adding at_ makes it an offset in the file, as
  // WorldFileError expects.
  [[noreturn]] void fail(size_t pos, const std::string& what) const {
    throw WorldFileError(at_ + pos, who_ + "'s condition: " + what);
  }
  // Running out of bytes is reported at the start of the node, not at the missing byte: a
  // condition of just 01 00, an equal test without its value, fails at its byte 0.
  uint8_t next(size_t nodeAt) {
    if (pos_ >= bytes_.size())
      fail(nodeAt, "it ends inside the node at its byte " + std::to_string(nodeAt));
    return bytes_[pos_++];
  }
  // Reads one node and, through recursion, its operands. Each node read adds one entry to `nodes`
  // and one to nodeAt_, which must stay in step for the depth error to find its byte.
  void node(Condition& nodes) {
    const size_t nodeAt = pos_;
    const uint8_t op = next(nodeAt);
    if (op < 1 || op > 6)
      fail(nodeAt, "operator " + std::to_string(op) +
                       " is none of 1 (equal), 2 (not equal), 3 (less), 4 (at least), 5 (and), "
                       "6 (not)");
    ConditionNode n{.op = static_cast<ConditionOp>(op)};
    if (n.op == ConditionOp::both || n.op == ConditionOp::negate) {
      // The and/not goes in before its operands are read; pushing it afterwards would break the
      // prefix order that evaluation and writing depend on.
      nodes.push_back(n);
      nodeAt_.push_back(nodeAt);
      node(nodes);
      if (n.op == ConditionOp::both) node(nodes);
      return;
    }
    const size_t variableAt = pos_;
    const uint8_t variable = next(nodeAt);
    n.counter = (variable & counterBit) != 0;
    n.variable = static_cast<uint8_t>(variable & ~counterBit);
    // Flags and counters are numbered separately, so the top bit picks which list bounds the
    // index. A world without counters refuses every counter test.
    const size_t known = n.counter ? logic_.counters.size() : logic_.flags.size();
    if (n.variable >= known)
      fail(variableAt, std::string(n.counter ? "counter " : "flag ") + std::to_string(n.variable) +
                           " is not in the world (it has " + std::to_string(known) + ")");
    const size_t valueAt = pos_;
    n.value = next(nodeAt);
    // A counter may be compared with any byte, but a flag only with 0 or 1, even for less and at
    // least.
    if (!n.counter && n.value > 1)
      fail(valueAt, "a flag is 0 or 1, not " + std::to_string(n.value));
    nodes.push_back(n);
    nodeAt_.push_back(nodeAt);
  }

  std::span<const uint8_t> bytes_;
  size_t at_;
  size_t pos_ = 0;
  std::vector<size_t> nodeAt_;  // each node's byte in the condition
  const std::string& who_;
  const WorldLogic& logic_;
};

// Reads the kind byte and then only the fields that kind has: none for start, one actor byte for
// touch and hit, four 16-bit cells' coordinates for a rectangle, two for a room. Fields not read
// keep their zero defaults.
Trigger readTrigger(WorldReader& in, const std::string& who, size_t actorCount) {
  Trigger t;
  const size_t kindAt = in.offset();
  const uint8_t kind = in.u8(who + "'s trigger");
  // The range is checked before the cast, so the switch below needs no default case.
  if (kind > 4)
    in.fail(kindAt, who + ": trigger " + std::to_string(kind) +
                        " is none of 0 (start), 1 (touch), 2 (hit), 3 (enter cells), 4 (enter "
                        "room)");
  t.kind = static_cast<TriggerKind>(kind);
  // Coordinates are read as signed values, so the lower bound matters: the bytes FF FF give -1,
  // which is refused here. The column comes before the row in the file.
  auto mapCell = [&](const std::string& field, int16_t& col, int16_t& row) {
    const size_t colAt = in.offset();
    col = in.i16(who + "'s " + field + " column");
    if (col < 0 || col >= graphics::mapColumns)
      in.fail(colAt, who + ": column " + std::to_string(col) + " is outside the map (0 to 259)");
    const size_t rowAt = in.offset();
    row = in.i16(who + "'s " + field + " row");
    if (row < 0 || row >= graphics::mapRows)
      in.fail(rowAt, who + ": row " + std::to_string(row) + " is outside the map (0 to 219)");
  };
  switch (t.kind) {
    case TriggerKind::start:
      break;
    case TriggerKind::touch:
    case TriggerKind::hit: {
      const size_t actorAt = in.offset();
      t.actor = in.u8(who + "'s actor");
      // Actor 1 is the hero and actor `actorCount` the boomerang, so both ends are shut out. With
      // 4 actors, 2 and 3 pass; in a world of just 2, no actor does.
      if (t.actor < 2 || t.actor >= actorCount)
        in.fail(actorAt, who + ": actor " + std::to_string(t.actor) +
                             " cannot be touched or hit: that is actor " +
                             actorRange(actorCount, 2) + ", not the hero or the boomerang");
      break;
    }
    case TriggerKind::enterCells: {
      const size_t firstAt = in.offset();
      mapCell("first cell's", t.col0, t.row0);
      mapCell("last cell's", t.col1, t.row1);
      // Both corners belong to the rectangle, so equal corners are a valid single cell. The error
      // points at the first corner's column, where the rectangle's fields start.
      if (t.col1 < t.col0 || t.row1 < t.row0)
        in.fail(firstAt, who + ": the rectangle's last cell (" + std::to_string(t.col1) + ", " +
                             std::to_string(t.row1) + ") lies before its first (" +
                             std::to_string(t.col0) + ", " + std::to_string(t.row0) + ")");
      break;
    }
    case TriggerKind::enterRoom: {
      const size_t roomAt = in.offset();
      mapCell("room's", t.col0, t.row0);
      // Rooms lie on a fixed grid, so a top-left cell has both remainders zero: (26, 22) is
      // accepted, while (27, 22) is refused because 27 leaves 1 when divided by 13.
      if (t.col0 % graphics::roomColumns != 0 || t.row0 % graphics::roomRows != 0)
        in.fail(roomAt, who + ": (" + std::to_string(t.col0) + ", " + std::to_string(t.row0) +
                            ") is no room's top-left cell: multiples of 13 and 11");
      break;
    }
  }
  return t;
}

// Reads the kind byte, then the fields of that kind in the order putAction writes them; the two
// switches must change together. `logic` needs its flags, counters and songs complete, since
// indices are checked against them.
Action readAction(WorldReader& in, const std::string& who, size_t actorCount,
                  const WorldLogic& logic) {
  Action a;
  const size_t kindAt = in.offset();
  const uint8_t kind = in.u8(who + "'s kind");
  if (kind > lastActionKind)
    in.fail(kindAt, who + ": kind " + std::to_string(kind) + " is none of 0 to " +
                        std::to_string(lastActionKind));
  a.kind = static_cast<ActionKind>(kind);
  // `first` is 1 where the hero is allowed, as for say, and 2 where he is not. The upper bound
  // leaves out the boomerang in both cases.
  auto actor = [&](uint8_t first) {
    const size_t at = in.offset();
    a.actor = in.u8(who + "'s actor");
    if (a.actor < first || a.actor >= actorCount)
      in.fail(at, who + ": actor " + std::to_string(a.actor) + " is outside " +
                      actorRange(actorCount, first) +
                      (first == 1 ? " (the boomerang has no label)"
                                  : " (neither the hero nor the boomerang)"));
  };
  // Unlike in a test, this byte is the plain index with no counter bit, because the action's kind
  // already tells flag from counter. A byte of 0x83 is therefore index 131, beyond any list.
  auto variable = [&](bool counter) {
    const size_t at = in.offset();
    a.variable = in.u8(who + (counter ? "'s counter" : "'s flag"));
    const size_t known = counter ? logic.counters.size() : logic.flags.size();
    if (a.variable >= known)
      in.fail(at, who + ": " + (counter ? "counter " : "flag ") + std::to_string(a.variable) +
                      " is not in the world (it has " + std::to_string(known) + ")");
  };
  auto cell = [&] {
    const size_t colAt = in.offset();
    a.col = in.i16(who + "'s column");
    if (a.col < 0 || a.col >= graphics::mapColumns)
      in.fail(colAt, who + ": column " + std::to_string(a.col) + " is outside the map (0 to 259)");
    const size_t rowAt = in.offset();
    a.row = in.i16(who + "'s row");
    if (a.row < 0 || a.row >= graphics::mapRows)
      in.fail(rowAt, who + ": row " + std::to_string(a.row) + " is outside the map (0 to 219)");
  };
  switch (a.kind) {
    case ActionKind::say: {
      actor(1);
      a.amount = in.u8(who + "'s frames");
      const size_t countAt = in.offset();
      const uint8_t lines = in.u8(who + "'s line count");
      if (lines == 0) in.fail(countAt, who + ": a conversation has 1 line at least");
      for (uint8_t i = 0; i < lines; ++i)
        a.lines.push_back(in.string(who + "'s line " + std::to_string(i + 1)));
      break;
    }
    case ActionKind::setFlag:
    case ActionKind::clearFlag:
      variable(false);
      break;
    case ActionKind::addCounter:
    case ActionKind::takeCounter:
      variable(true);
      a.amount = in.u8(who + "'s amount");
      break;
    case ActionKind::setCell:
      cell();
      a.amount = in.u8(who + "'s tile");
      break;
    case ActionKind::hideActor:
    case ActionKind::showActor:
      actor(2);
      break;
    case ActionKind::setScript:
      actor(2);
      a.lines.push_back(in.string(who + "'s script"));
      break;
    case ActionKind::playSong: {
      const size_t at = in.offset();
      a.amount = in.u8(who + "'s song");
      // Equality is allowed because song 0 is the file's first song and the extra songs count from
      // 1: with 2 extra songs, 0, 1 and 2 are valid.
      if (a.amount > logic.songs.size())
        in.fail(at, who + ": song " + std::to_string(a.amount) + " is outside 0 to " +
                        std::to_string(logic.songs.size()));
      break;
    }
    case ActionKind::moveHero:
      cell();
      break;
    case ActionKind::endGame:
      a.lines.push_back(in.string(who + "'s closing text"));
      break;
  }
  return a;
}

// An event is its trigger, a length byte with the condition's bytes, and a count byte with the
// actions. The numbers in `who` start at 1, for events and actions alike.
WorldEvent readEvent(WorldReader& in, const std::string& who, size_t actorCount,
                     const WorldLogic& logic) {
  WorldEvent e;
  e.trigger = readTrigger(in, who, actorCount);
  const uint8_t length = in.u8(who + "'s condition length");
  const size_t conditionAt = in.offset();
  // Checked ahead of take so that the error points at the length byte, one before conditionAt,
  // rather than at the condition itself.
  if (in.left() < length)
    in.fail(conditionAt - 1, who + ": its condition's length " + std::to_string(length) +
                                 " runs past the end of the file (" + std::to_string(in.left()) +
                                 " bytes left after the length)");
  e.condition =
      ConditionReader(in.take(length, who + "'s condition"), conditionAt, who, logic).read();
  const uint8_t actions = in.u8(who + "'s action count");
  for (uint8_t i = 0; i < actions; ++i)
    e.actions.push_back(
        readAction(in, who + ", action " + std::to_string(i + 1), actorCount, logic));
  return e;
}

// The nodes are already in file order, so they are written straight through without recursion. An
// and/not takes one byte and a test three: `a and not b` takes 1 + 3 + 1 + 3 = 8 bytes. The shape
// of the condition is not checked here.
void putCondition(std::vector<uint8_t>& out, const Condition& condition) {
  for (const ConditionNode& n : condition) {
    out.push_back(static_cast<uint8_t>(n.op));
    if (n.op == ConditionOp::both || n.op == ConditionOp::negate) continue;
    out.push_back(static_cast<uint8_t>((n.counter ? counterBit : 0) | (n.variable & ~counterBit)));
    out.push_back(n.value);
  }
}

// Writes an action in the layout readAction reads. Only counts and text lengths are judged here,
// not actor, variable, cell or song values. A throw leaves the bytes already appended in `out`.
void putAction(std::vector<uint8_t>& out, const Action& a, const std::string& who) {
  out.push_back(static_cast<uint8_t>(a.kind));
  auto cell = [&] {
    core::append16(out, static_cast<uint16_t>(a.col));
    core::append16(out, static_cast<uint16_t>(a.row));
  };
  auto oneText = [&](const std::string& what) {
    if (a.lines.size() != 1) throw std::invalid_argument(who + " has exactly one " + what);
    putWorldString(out, a.lines[0], who + "'s " + what);
  };
  switch (a.kind) {
    case ActionKind::say:
      out.push_back(a.actor);
      out.push_back(a.amount);
      // The line count is stored in one byte, so 256 lines would be written as 0; an empty
      // conversation is one the reader refuses.
      if (a.lines.empty() || a.lines.size() > 255)
        throw std::invalid_argument(who + " has 1 to 255 lines, not " +
                                    std::to_string(a.lines.size()));
      out.push_back(static_cast<uint8_t>(a.lines.size()));
      for (const std::string& line : a.lines) putWorldString(out, line, who + "'s line");
      break;
    case ActionKind::setFlag:
    case ActionKind::clearFlag:
      out.push_back(a.variable);
      break;
    case ActionKind::addCounter:
    case ActionKind::takeCounter:
      out.push_back(a.variable);
      out.push_back(a.amount);
      break;
    case ActionKind::setCell:
      cell();
      out.push_back(a.amount);
      break;
    case ActionKind::hideActor:
    case ActionKind::showActor:
      out.push_back(a.actor);
      break;
    case ActionKind::setScript:
      out.push_back(a.actor);
      oneText("script");
      break;
    case ActionKind::playSong:
      out.push_back(a.amount);
      break;
    case ActionKind::moveHero:
      cell();
      break;
    case ActionKind::endGame:
      oneText("closing text");
      break;
    // Reached only by a value cast to ActionKind from outside its list; without the throw a kind
    // byte with no known fields would go into the file.
    default:
      throw std::invalid_argument(who + ": kind " + std::to_string(static_cast<int>(a.kind)) +
                                  " unknown");
  }
}

// Evaluates the node at `pos` and moves `pos` past it and its operands.
bool holds(std::span<const ConditionNode> nodes, size_t& pos, const WorldState& state) {
  // Nothing here checks bounds: `nodes` must be well formed, and `state` must have a value for
  // every variable the tests name. For `a and b` the walk starts at 0, takes the tests at 1 and 2,
  // and leaves `pos` at 3.
  const ConditionNode& n = nodes[pos++];
  switch (n.op) {
    case ConditionOp::both: {
      // Both operands are always walked, so that `pos` lands after the second.
      const bool first = holds(nodes, pos, state);
      const bool second = holds(nodes, pos, state);
      return first && second;
    }
    case ConditionOp::negate:
      return !holds(nodes, pos, state);
    default:
      break;
  }
  // Only tests get this far, since and/not have returned above and their variable field means
  // nothing.
  const uint8_t v = n.counter ? state.counters[n.variable] : state.flags[n.variable];
  switch (n.op) {
    case ConditionOp::equal:
      return v == n.value;
    case ConditionOp::notEqual:
      return v != n.value;
    case ConditionOp::less:
      return v < n.value;
    // The remaining operator is atLeast.
    default:
      return v >= n.value;
  }
}

}  // namespace

// Walks the nodes once with a stack instead of recursion. For `(a and b) and c` the stack grows to
// 2, 2; a makes it 2, 1; b ends the inner and, which also uses up one operand of the outer,
// leaving 1; c empties it.
std::optional<size_t> firstNodeTooDeep(std::span<const ConditionNode> condition) {
  // The operands still due of each and/not the walk is inside, innermost last.
  std::vector<uint8_t> due;
  for (size_t i = 0; i < condition.size(); ++i) {
    const ConditionOp op = condition[i].op;
    if (op == ConditionOp::both || op == ConditionOp::negate) {
      // The stack's size is the number of and/not nodes around this one, and the 1 counts the node
      // itself. With 16 already open, a seventeenth is the one returned; a test adds no depth.
      if (due.size() + 1 > maxConditionDepth) return i;
      due.push_back(op == ConditionOp::both ? 2 : 1);
      continue;
    }
    // A test ends an operand, and each node it ends in turn ends one of its parent's.
    while (!due.empty() && --due.back() == 0) due.pop_back();
  }
  return std::nullopt;
}

bool conditionHolds(std::span<const ConditionNode> condition, const WorldState& state) {
  // The empty condition must be caught here, because the walk reads its first node without
  // checking that there is one.
  if (condition.empty()) return true;
  size_t pos = 0;
  return holds(condition, pos, state);
}

// The order is the file's and also what the checks need: flags, counters and songs are complete
// before the first event is read, so each event is judged against final counts.
WorldLogic readWorldLogic(WorldReader& in, size_t actorCount) {
  WorldLogic logic;
  readVariables(in, "flag", maxWorldFlags, 1, logic.flags);
  readVariables(in, "counter", maxWorldCounters, 255, logic.counters);
  const size_t songsAt = in.offset();
  const uint8_t songs = in.u8("the extra song count");
  if (songs > maxWorldExtraSongs)
    in.fail(songsAt, "the extra song count " + std::to_string(songs) + " is outside 0 to " +
                         std::to_string(maxWorldExtraSongs));
  for (uint8_t i = 0; i < songs; ++i)
    logic.songs.push_back(readChannels(in, "song " + std::to_string(i + 1) + ": "));
  // The event count takes two bytes, since the limit of 1024 does not fit in one.
  const size_t eventsAt = in.offset();
  const uint16_t events = in.u16("the event count");
  if (events > maxWorldEvents)
    in.fail(eventsAt, "the event count " + std::to_string(events) + " is outside 0 to " +
                          std::to_string(maxWorldEvents));
  for (uint16_t i = 0; i < events; ++i)
    logic.events.push_back(readEvent(in, "event " + std::to_string(i + 1), actorCount, logic));
  return logic;
}

// Appends the sections in the order readWorldLogic takes them. It throws for counts and texts that
// do not fit, and `out` then keeps what was appended before the throw.
void encodeWorldLogic(std::vector<uint8_t>& out, const WorldLogic& logic, size_t actorCount) {
  (void)actorCount;  // the indices are judged by reading the result back
  auto variables = [&](const std::vector<WorldVariable>& vars, size_t most, const char* kind) {
    // The limit must be checked before the cast to one byte, which would turn 256 variables into a
    // count of 0.
    if (vars.size() > most)
      throw std::invalid_argument(std::string("a world has 0 to ") + std::to_string(most) + " " +
                                  kind + "s, not " + std::to_string(vars.size()));
    out.push_back(static_cast<uint8_t>(vars.size()));
    for (size_t i = 0; i < vars.size(); ++i) {
      putWorldString(out, vars[i].name, std::string(kind) + " " + std::to_string(i) + "'s name");
      out.push_back(vars[i].start);
    }
  };
  variables(logic.flags, maxWorldFlags, "flag");
  variables(logic.counters, maxWorldCounters, "counter");
  if (logic.songs.size() > maxWorldExtraSongs)
    throw std::invalid_argument("a world has 0 to 15 extra songs, not " +
                                std::to_string(logic.songs.size()));
  out.push_back(static_cast<uint8_t>(logic.songs.size()));
  for (size_t i = 0; i < logic.songs.size(); ++i)
    encodeChannels(out, logic.songs[i], "song " + std::to_string(i + 1) + ": ");
  if (logic.events.size() > maxWorldEvents)
    throw std::invalid_argument("a world has 0 to 1024 events, not " +
                                std::to_string(logic.events.size()));
  core::append16(out, static_cast<uint16_t>(logic.events.size()));
  for (size_t i = 0; i < logic.events.size(); ++i) {
    const WorldEvent& e = logic.events[i];
    const std::string who = "event " + std::to_string(i + 1);
    const Trigger& t = e.trigger;
    out.push_back(static_cast<uint8_t>(t.kind));
    // Only the fields that belong to the trigger's kind are written, so a value left in another
    // field, such as an actor in a room trigger, is lost when the file is read back. A start
    // trigger is its kind byte alone.
    switch (t.kind) {
      case TriggerKind::touch:
      case TriggerKind::hit:
        out.push_back(t.actor);
        break;
      case TriggerKind::enterCells:
        for (const int16_t v : {t.col0, t.row0, t.col1, t.row1})
          core::append16(out, static_cast<uint16_t>(v));
        break;
      case TriggerKind::enterRoom:
        core::append16(out, static_cast<uint16_t>(t.col0));
        core::append16(out, static_cast<uint16_t>(t.row0));
        break;
      default:
        break;
    }
    // The condition is built apart because its length byte goes in front of it and is known only
    // once the nodes are encoded.
    std::vector<uint8_t> condition;
    putCondition(condition, e.condition);
    // The limit is in bytes, not nodes: 64 tests joined by 63 ands take 64 * 3 + 63 = 255 bytes
    // and just fit.
    if (condition.size() > maxConditionBytes)
      throw std::invalid_argument(who + "'s condition takes " + std::to_string(condition.size()) +
                                  " bytes; at most 255 fit");
    out.push_back(static_cast<uint8_t>(condition.size()));
    out.insert(out.end(), condition.begin(), condition.end());
    // The count is one byte, so 255 actions is the most an event can store; an event with none is
    // allowed.
    if (e.actions.size() > 255)
      throw std::invalid_argument(who + " has " + std::to_string(e.actions.size()) +
                                  " actions; at most 255 fit");
    out.push_back(static_cast<uint8_t>(e.actions.size()));
    for (size_t k = 0; k < e.actions.size(); ++k)
      putAction(out, e.actions[k], who + ", action " + std::to_string(k + 1));
  }
}

}  // namespace driver
