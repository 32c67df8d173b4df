// The actors as start-up creates them: the demo's four, the one table the driver, the world
// check, the benchmarks and the tests build them from, or a world file's rows.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "actors/actor_table.h"
#include "actors/actor_types.h"

namespace actors {

// The scripted character's script, 102 characters; the double quotes delimit its speech.
inline constexpr const char* builtinScript =
    R"(40-"grrr"10-5r"well..."20-"Nothing here..."25-""4dr10-"Got it !"20-""5l4urd"I'm to old for this job !")";

// One actor's start, as the demo holds it and a world file stores it: its type and the
// constructor's five values, then its speech, its colour and its script. Every other field
// keeps the constructor's default. `name` is for messages only and never shown in the game.
struct ActorStart {
  ActorType type = ActorType::actor;
  int16_t spriteBase = 0, roomCol = 0, roomRow = 0, x = 0, y = 0;
  uint8_t speechColor = 15;
  std::string name = {}, speech = {}, script = {};  // texts over 255 characters are cut there

  friend bool operator==(const ActorStart&, const ActorStart&) = default;
};

// Indices 1 to 4 at positions 0 to 3: the hero, the scripted character, the wall follower
// and the boomerang. Each throw gives the boomerang its sprites, room, place and empty speech;
// of its values here only the room and place matter, through its first depth key.
inline const std::array<ActorStart, ActorTable::builtinCount> actorStarts = {{
    {ActorType::playerActor, 1, 13, 0, 32, 16, 2, "the hero", "The Hero", ""},
    {ActorType::actor, 13, 13, 0, 80, 32, 9, "the scripted character", "Gandalf", builtinScript},
    {ActorType::wallFollowerActor, 1, 0, 0, 16, 16, 5, "the wall follower", "Twin", ""},
    {ActorType::actor, 25, 0, 0, 0, 0, 15, "the boomerang", "", ""},
}};

// Sets the table's count to starts.size() (2 to 64) and constructs actor i from starts[i - 1]
// in index order 1 to count.
void createStartActors(ActorTable& table, std::span<const ActorStart> starts);
// The demo's four, from actorStarts.
inline void createStartActors(ActorTable& table) {
  createStartActors(table, actorStarts);
}

}  // namespace actors
