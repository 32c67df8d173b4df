// The checks of a world's actors: their scripts read as the interpreter reads them, their
// labels, starts and sprite blocks, and each scripted actor's walk run on the map.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "actors/actor.h"
#include "actors/actor_types.h"
#include "actors/drawing.h"
#include "actors/player_actor.h"
#include "actors/start_table.h"
#include "authoring/world_check.h"
#include "driver/world_file.h"

namespace authoring {

// A fault or warning in a script, at its character (counted from 1, as the game counts them).
struct ScriptIssue {
  int character = 0;
  std::string message;
  bool warning = false;
};

// A text of a script: its characters (the speech it sets) and where its opening quote is.
struct ScriptText {
  int character = 0;
  std::string text;
};

// A walk of a script as one pass plays it: a walk letter on its own walks one tile, a number
// with a walk letter as its companion value + 1 tiles, but only one when the two end the
// script: the next idle think starts the script over, and the rest of the pause runs there,
// before the first character, where nothing walks.
struct ScriptWalk {
  int character = 0;  // the command's first character
  int length = 1;     // of the command: the number's digits and its companion, or 1
  char letter = 'r';  // u, d, l or r
  int tiles = 1;      // walked in one pass
  bool endsScript = false;
};

struct ScriptReading {
  std::vector<ScriptIssue> issues;
  std::vector<ScriptText> texts;
  std::vector<ScriptWalk> walks;
  bool ok() const;
};

// Reads a script command by command as the interpreter starts them: a number over 255 (the
// game's fatal range error), a number with no companion after it, a text with no closing
// quote, are faults; a quote right after a number (it is the companion, so the text's
// characters run as commands) is a warning, and so is a letter other than u, d, l and r where
// a command starts or as a number's companion: the language takes it as a wait, but it is
// most likely a walk letter mistyped ("R" for "r"), which a later walk would pay for.
ScriptReading readScript(const std::string& script);

// Where a scripted actor's walk runs into a wall: the frame, the script's pass and character
// being acted on, the actor's cell and the wall cell in the way.
struct RouteStop {
  uint32_t frame = 0;
  int pass = 1;  // the script's pass through its characters, from 1
  int character = 0;
  int actorCol = 0, actorRow = 0;  // the map cell its box's lower half stands on, at its left
  int wallCol = 0, wallRow = 0;
  const char* heading = "";  // "down", "up", "right", "left"
};

// Where a route first leaves the room the actor starts in.
struct RouteExit {
  uint32_t frame = 0;
  int pass = 1;
  int character = 0;
  int roomCol = 0, roomRow = 0;  // the room it walks into
};

// A scripted actor's route, followed pass by pass, as the game plays it on the map, until a
// pass starts where and as an earlier one started (from then on every pass is one seen), the
// actor leaves its room (where it goes then is the world's, not its route), or a bound.
struct Route {
  std::optional<RouteStop> stop;  // its first walk into a wall, in any pass
  std::optional<RouteExit> exit;
  int passes = 1;  // followed, the last one perhaps in part
  uint32_t frames = 0;
  bool repeats = false;  // it came round to a pass it had started before
};
// The bound: a pass is at most 255 commands, each of at most 256 idle thinks of at most 4
// frames, so the frames allow 64 of the longest passes, and any route of shorter ones its 256.
inline constexpr int routePassLimit = 256;
inline constexpr uint32_t routeFrameLimit = uint32_t{1} << 22;

// Called after every frame of a route: the actor as it stands, the pass, and whether a wall
// refused one of its moves in that frame.
using RouteFrame = std::function<void(const actors::Actor& actor, int pass, bool blocked)>;

// `map` is the 260 x 220 tile numbers. The actor's script must read without fault; its start
// box should be on floor (a route from a wall means little, and is told elsewhere).
Route followRoute(const driver::WorldActor& actor, const std::vector<uint8_t>& map,
                  const RouteFrame& onFrame = {});

// Whether the route check follows `actor`, row `row` of `world`, on `map`: an Actor (not the
// boomerang) whose script is not empty and reads without fault, starting inside the map on a
// box free of walls.
bool hasRoute(const driver::WorldFile& world, std::size_t row, const std::vector<uint8_t>& map);

// How far one pass of a script that reads without fault takes its actor on open floor, in
// tiles: + right, + down.
struct ScriptDrift {
  int tilesX = 0, tilesY = 0;
  bool none() const { return tilesX == 0 && tilesY == 0; }
};
ScriptDrift scriptDrift(const ScriptReading& reading);

// The fewest floor cells a wandering actor (an Actor with no script) should be free to walk:
// in a smaller pocket it can barely move, which is rarely what its builder meant.
inline constexpr int wandererPocketCells = 4;

// The floor cells reachable on foot from the start box of `actor` (cells (col, row) floor with
// their four neighbours, across room edges as the map allows), counted up to `limit`.
int reachableCells(const driver::WorldActor& actor, const std::vector<uint8_t>& map, int limit);

// The kinds of point an actors layer holds, as the sources name them: the "type" property or
// the class of a point in Tiled, a class of the world's Tiled project, and what a point of that
// class is when it leaves a member unset (Tiled saves only the members a point changes).
struct ActorKind {
  const char* name;                       // "PlayerActor"
  const char* role;                       // for hints: "the hero"; "" when the name says it
  std::optional<actors::ActorType> type;  // none: the boomerang, the table's last row
  int16_t sprites;                        // the first sprite of its block
  bool plays;                             // it plays a script, so has the member
  const char* tiledColour;                // how Tiled draws its points, "#AARRGGBB"
};
inline constexpr uint8_t defaultSpeechColour = 15;
// Each actor type's row of actors::actorTypes, the hero's first, then the boomerang.
inline constexpr auto actorKinds = [] {
  std::array<ActorKind, actors::actorTypes.size() + 1> kinds{};
  const actors::ActorTypeRow& hero = actors::actorTypeOf(actors::ActorType::playerActor);
  std::size_t n = 0;
  auto add = [&](const actors::ActorTypeRow& row) {
    kinds[n++] = {row.name, row.role, row.type, row.sprites, row.playsScript, row.sourceColour};
  };
  add(hero);
  for (const actors::ActorTypeRow& row : actors::actorTypes)
    if (row.type != hero.type) add(row);
  kinds[n] = {"Boomerang", "", std::nullopt, actors::boomerangSprite, false, "#ffff6060"};
  return kinds;
}();
// The kind named `name` in any case ("actor", "ACTOR"), or nullptr.
const ActorKind* findActorKind(const std::string& name);
// The kinds' names, each with its role: "PlayerActor (the hero), Actor (...), WallFollowerActor"
// then `beforeLast` and "Boomerang".
std::string actorKindChoices(const char* beforeLast);

// The class that plays an actor of `type`, as messages and the Tiled "type" property name it:
// its row's name in actors::actorTypes.
const char* actorTypeName(actors::ActorType type);

// How an actor is named in messages: "actor 2, \"the wizard\"".
std::string actorName(std::size_t row, const driver::WorldActor& actor);

// The widest label the game draws whole: the clamps hold a label's text between the room
// view's edges, so a wider one runs out of the room on the left.
inline constexpr int maxLabelWidth = actors::labelRightEnd - actors::labelLeft;  // 208

// The width in pixels of `text` as the game measures a label (its font's advances, byte by
// byte, as it draws them).
int labelWidth(std::string_view text);

// The checks of a text the game shows on a label: wider than maxLabelWidth, a fault of kind
// labelWidth; a byte beyond ASCII, a warning. `who` says where it is (ending ": "), `what` what
// it is ("its speech").
void checkLabel(std::string_view text, const std::string& who, const std::string& what,
                CheckReport& report);

// Every check of the actors that needs no map, plus, with `map`, their starts and routes.
// `where[i]`, if given, is put before row i's messages (the Tiled object's line). A
// `spriteCount` checks each actor's block of 12 sprites against the library.
void checkWorldActors(const driver::WorldFile& world, const std::vector<std::string>& where,
                      const std::vector<uint8_t>* map, std::optional<std::size_t> spriteCount,
                      CheckReport& report);

// The starts of the world's actors for the map's checks (the boomerang has none), each named
// as checkWorldActors names it, `where[i]` (the Tiled object's line) first where given.
std::vector<ActorPlace> actorPlaces(const driver::WorldFile& world,
                                    const std::vector<std::string>& where = {});

}  // namespace authoring
