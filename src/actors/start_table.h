// The actors as start-up creates them: the demo's four, the one table the driver, the world
// check, the benchmarks and the tests build them from, or a world file's rows.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "actors/actor_table.h"

namespace actors {

// The scripted character's script, 102 characters; the double quotes delimit its speech.
inline constexpr const char* builtinScript =
    R"(40-"grrr"10-5r"well..."20-"Nothing here..."25-""4dr10-"Got it !"20-""5l4urd"I'm to old for this job !")";

enum class ActorType : uint8_t { actor, playerActor, wallFollowerActor };

// One actor's construction: its type and the constructor's five values, then its speech, its
// colour and its script. Every other field keeps the constructor's default.
struct ActorStart {
  std::string_view who;  // for messages
  ActorType type;
  int16_t spriteBase, roomCol, roomRow, x, y;
  std::string_view speech;  // longer texts than 255 characters are cut there
  uint8_t speechColor;
  std::string_view script;
};

// Indices 1 to 4 at positions 0 to 3: the hero, the scripted character, the wall follower
// and the boomerang. Each throw gives the boomerang its sprites, room, place and empty speech;
// of its values here only the room and place matter, through its first depth key.
inline constexpr std::array<ActorStart, ActorTable::builtinCount> actorStarts = {{
    {"the hero", ActorType::playerActor, 1, 13, 0, 32, 16, "The Hero", 2, ""},
    {"the scripted character", ActorType::actor, 13, 13, 0, 80, 32, "Gandalf", 9, builtinScript},
    {"the wall follower", ActorType::wallFollowerActor, 1, 0, 0, 16, 16, "Twin", 5, ""},
    {"the boomerang", ActorType::actor, 25, 0, 0, 0, 0, "", 15, ""},
}};

// Sets the table's count to starts.size() (2 to 64) and constructs actor i from starts[i - 1]
// in index order 1 to count.
void createStartActors(ActorTable& table, std::span<const ActorStart> starts);
// The demo's four, from actorStarts.
inline void createStartActors(ActorTable& table) {
  createStartActors(table, actorStarts);
}

}  // namespace actors
