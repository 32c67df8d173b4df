// Construction of the start-up actors.
#include "actors/start_table.h"

#include <algorithm>

#include "actors/player_actor.h"
#include "actors/wall_follower_actor.h"

namespace actors {
namespace {

Actor& construct(ActorTable& table, uint8_t index, const ActorStart& s) {
  switch (s.type) {
    case ActorType::playerActor:
      return table.construct<PlayerActor>(index, s.spriteBase, s.roomCol, s.roomRow, s.x, s.y);
    case ActorType::wallFollowerActor:
      return table.construct<WallFollowerActor>(index, s.spriteBase, s.roomCol, s.roomRow, s.x,
                                                s.y);
    // Leaves the switch for the plain Actor below, which a type value outside the enumeration
    // reaches too, so every path returns an actor.
    case ActorType::actor:
      break;
  }
  return table.construct<Actor>(index, s.spriteBase, s.roomCol, s.roomRow, s.x, s.y);
}

}  // namespace

void createStartActors(ActorTable& table, std::span<const ActorStart> starts) {
  table.setCount(static_cast<uint8_t>(std::min<std::size_t>(starts.size(), 255)));
  for (uint8_t i = 1; i <= table.count(); ++i) {
    // Actors count from 1 and rows from 0: actor 4 comes from starts[3].
    const ActorStart& s = starts[i - 1u];
    // The row's class matters only inside construct; speech, colour and script are set through the
    // base reference, so one path fills them for all three classes.
    Actor& a = construct(table, i, s);
    a.speech.assign(s.speech);
    a.speechColor = s.speechColor;
    a.script.assign(s.script);
  }
}

}  // namespace actors
