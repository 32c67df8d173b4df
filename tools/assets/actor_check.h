// The checks of a world's actors: their scripts read as the interpreter reads them, their
// labels, starts and sprite blocks, and each scripted actor's walk run on the map.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "assets/world_check.h"
#include "driver/world_file.h"

namespace assets {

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

struct ScriptReading {
  std::vector<ScriptIssue> issues;
  std::vector<ScriptText> texts;
  bool ok() const;
};

// Reads a script command by command as the interpreter starts them: a number over 255 (the
// game's fatal range error), a number with no companion after it, a text with no closing
// quote, are faults; a quote right after a number (it is the companion, so the text's
// characters run as commands) is a warning, and so is a letter other than u, d, l and r where
// a command starts or as a number's companion: the language takes it as a wait, but it is
// most likely a walk letter mistyped ("R" for "r"), which a later walk would pay for.
ScriptReading readScript(const std::string& script);

// Where a scripted actor's walk first runs into a wall, played alone on the map as the game
// plays it: the frame, the script character being acted on, the actor's cell and the wall
// cell in the way; or nothing in `frames` frames.
struct RouteStop {
  uint32_t frame = 0;
  int pass = 1;  // the script's pass through its characters, from 1
  int character = 0;
  int actorCol = 0, actorRow = 0;  // the map cell its box's lower half stands on, at its left
  int wallCol = 0, wallRow = 0;
  const char* heading = "";  // "down", "up", "right", "left"
};
// `map` is the 260 x 220 tile numbers. The actor's script must read without fault.
std::optional<RouteStop> firstRouteStop(const driver::WorldActor& actor,
                                        const std::vector<uint8_t>& map, int passes);

// The class that plays an actor of `type`, as messages and the Tiled "type" property name it:
// "Actor", "PlayerActor" or "WallFollowerActor".
const char* actorTypeName(actors::ActorType type);

// How an actor is named in messages: "actor 2, \"the wizard\"".
std::string actorName(std::size_t row, const driver::WorldActor& actor);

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

}  // namespace assets
