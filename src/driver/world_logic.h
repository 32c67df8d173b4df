// A world's logic, as version 2 of the world file holds it: its state (flags and counters),
// its extra songs, and its events with their conditions and actions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace driver {

// The layout's limits.
inline constexpr size_t maxWorldFlags = 128;
inline constexpr size_t maxWorldCounters = 128;
inline constexpr size_t maxWorldExtraSongs = 15;  // song 0 is the file's first song
inline constexpr size_t maxWorldEvents = 1024;
inline constexpr size_t maxConditionBytes = 255;
inline constexpr size_t maxConditionDepth = 16;  // nested and/not
// The largest a version 2 file may be; beyond it the game reads nothing.
inline constexpr size_t maxWorldLogicFileBytes = size_t{1} << 20;

// A flag (start 0 or 1) or a counter (start 0 to 255). The name is for messages only.
struct WorldVariable {
  std::string name = {};
  uint8_t start = 0;

  friend bool operator==(const WorldVariable&, const WorldVariable&) = default;
};

// One node of a condition, which is kept in prefix order: `both` is followed by its two
// operands, `negate` by its one, a test by nothing. A test compares flag or counter `variable`
// with `value`.
enum class ConditionOp : uint8_t {
  equal = 1,
  notEqual = 2,
  less = 3,
  atLeast = 4,
  both = 5,    // and
  negate = 6,  // not
};
struct ConditionNode {
  ConditionOp op = ConditionOp::equal;
  bool counter = false;  // a counter's value, else a flag's (0 or 1)
  uint8_t variable = 0;
  uint8_t value = 0;

  friend bool operator==(const ConditionNode&, const ConditionNode&) = default;
};
// An empty condition always holds.
using Condition = std::vector<ConditionNode>;

// The world's state as the game plays it.
struct WorldState {
  std::vector<uint8_t> flags;     // 0 or 1
  std::vector<uint8_t> counters;  // 0 to 255
};

// How deep a condition nests, the one rule the file's reader (and so its writer) and the
// events' notation count by: a node lies as deep as the number of and/not nodes it is inside,
// itself included when it is one, so that in `(a and b) and c` the first and is 2 deep. Returns
// the index of the first node, in prefix order, deeper than maxConditionDepth, or none.
// `condition` need not be well formed: nodes past its end count as at the top.
std::optional<size_t> firstNodeTooDeep(std::span<const ConditionNode> condition);

// Whether a well-formed condition (as the reader accepts) holds in `state`.
bool conditionHolds(std::span<const ConditionNode> condition, const WorldState& state);

enum class TriggerKind : uint8_t {
  start = 0,       // the world starts: once, in the first frame
  touch = 1,       // the hero's box begins to overlap actor's box
  hit = 2,         // the flying boomerang's box begins to overlap actor's box
  enterCells = 3,  // the hero's cell comes into the rectangle col0..col1 x row0..row1
  enterRoom = 4,   // the hero comes into the room whose top-left cell is (col0, row0)
};
struct Trigger {
  TriggerKind kind = TriggerKind::start;
  uint8_t actor = 0;  // touch and hit: 2 to the actor count less one
  int16_t col0 = 0, row0 = 0, col1 = 0, row1 = 0;

  friend bool operator==(const Trigger&, const Trigger&) = default;
};

enum class ActionKind : uint8_t {
  say = 0,          // actor's label shows `lines`, in turn (a conversation)
  setFlag = 1,      // flag `variable` on
  clearFlag = 2,    // flag `variable` off
  addCounter = 3,   // counter `variable` + amount, at most 255
  takeCounter = 4,  // counter `variable` - amount, at least 0
  setCell = 5,      // the map's cell (col, row) becomes tile `amount`
  hideActor = 6,
  showActor = 7,
  setScript = 8,  // actor's script becomes lines[0], read from its start
  playSong = 9,   // song `amount`: 0 the file's first, 1.. its extra songs
  moveHero = 10,  // the hero to cell (col, row), standing still
  endGame = 11,   // the closing text lines[0] on the screen, then the farewell and exit 0
};
inline constexpr uint8_t lastActionKind = 11;
struct Action {
  ActionKind kind = ActionKind::say;
  uint8_t actor = 0;
  uint8_t variable = 0;
  // A counter's amount, a tile, a song, or for say the frames each line shows (0: until the
  // event fires again).
  uint8_t amount = 0;
  int16_t col = 0, row = 0;
  std::vector<std::string> lines = {};  // say: 1 to 255; setScript and endGame: exactly 1

  friend bool operator==(const Action&, const Action&) = default;
};

struct WorldEvent {
  Trigger trigger = {};
  Condition condition = {};
  std::vector<Action> actions = {};  // 0 to 255, run in order

  friend bool operator==(const WorldEvent&, const WorldEvent&) = default;
};

// A song of its own: 0 to 9 channels, each 1 to 65535 bytes (none is silence).
using WorldSong = std::vector<std::vector<uint8_t>>;

struct WorldLogic {
  std::vector<WorldVariable> flags;     // 0 to 128
  std::vector<WorldVariable> counters;  // 0 to 128
  std::vector<WorldSong> songs;         // the extra songs, 0 to 15
  std::vector<WorldEvent> events;       // 0 to 1024, in the order they are tried

  friend bool operator==(const WorldLogic&, const WorldLogic&) = default;
};

}  // namespace driver
