// The four actors as start-up creates them: the one table the driver, the world check, the
// benchmarks and the tests build them from.
#pragma once

#include <array>
#include <cstdint>

#include "actors/actor_table.h"

namespace actors {

// The scripted character's script, 102 characters; the double quotes delimit its speech.
inline constexpr const char* builtinScript =
    R"(40-"grrr"10-5r"well..."20-"Nothing here..."25-""4dr10-"Got it !"20-""5l4urd"I'm to old for this job !")";

enum class ActorType : uint8_t { actor, playerActor, wallFollowerActor };

// One actor's construction: its type and the constructor's five values, then its speech, its
// colour and its script. Every other field keeps the constructor's default.
struct ActorStart {
  const char* who;  // for messages
  ActorType type;
  int16_t spriteBase, roomCol, roomRow, x, y;
  const char* speech;
  uint8_t speechColor;
  const char* script;
};

// Indices 1 to 4 at positions 0 to 3: the hero, the scripted character, the wall follower
// and the boomerang. Each throw gives the boomerang its sprites, room, place and empty speech;
// of its values here only the room and place matter, through its first depth key.
inline constexpr std::array<ActorStart, ActorTable::count> actorStarts = {{
    {"the hero", ActorType::playerActor, 1, 13, 0, 32, 16, "The Hero", 2, ""},
    {"the scripted character", ActorType::actor, 13, 13, 0, 80, 32, "Gandalf", 9, builtinScript},
    {"the wall follower", ActorType::wallFollowerActor, 1, 0, 0, 16, 16, "Twin", 5, ""},
    {"the boomerang", ActorType::actor, 25, 0, 0, 0, 0, "", 15, ""},
}};

// Constructs the four actors of actorStarts in `table`, in index order 1 to 4.
void createStartActors(ActorTable& table);

}  // namespace actors
