// The actor types, one row each: the number a world file stores, the name the sources and
// messages use, how a record of the type is made, and what its sources may give it.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <type_traits>

#include "actors/actor.h"
#include "actors/player_actor.h"
#include "actors/wall_follower_actor.h"

namespace actors {

// A type's number in a world file's rows; the row of actorTypes at that position.
enum class ActorType : uint8_t { actor, playerActor, wallFollowerActor };

struct ActorTypeRow {
  ActorType type;
  // The class that plays the type, as messages and the sources name it.
  const char* name;
  // What it is to a world's author, for the hint that lists the types; empty when the name
  // says it all.
  const char* role;
  // Its properties in the sources: whether it plays a script there as the base Actor does (the
  // asset tool reads it and follows its route; where not, it warns that the script is never
  // played), the first sprite of its block when they name none, and the colour the world's
  // Tiled project draws its points in, "#AARRGGBB".
  bool playsScript;
  int16_t sprites;
  const char* sourceColour;
  // Its record's storage, and the construction of one in `slot` (at least `bytes` bytes
  // aligned to `align`) with the constructor's five values.
  std::size_t bytes, align;
  Actor* (*make)(void* slot, int16_t spriteBase, int16_t roomCol, int16_t roomRow, int16_t x,
                 int16_t y);
};

// The row of class T. A record is built in a table's slot and never destroyed, so a type may
// keep state of its own but must own nothing.
template <class T>
constexpr ActorTypeRow actorTypeRow(ActorType type, const char* name, const char* role,
                                    bool playsScript, int16_t sprites, const char* sourceColour) {
  static_assert(std::is_base_of_v<Actor, T> && std::is_trivially_destructible_v<T>);
  return {type,
          name,
          role,
          playsScript,
          sprites,
          sourceColour,
          sizeof(T),
          alignof(T),
          [](void* slot, int16_t spriteBase, int16_t roomCol, int16_t roomRow, int16_t x,
             int16_t y) -> Actor* { return ::new (slot) T(spriteBase, roomCol, roomRow, x, y); }};
}

// Every actor type, at the position of its number.
inline constexpr std::array actorTypes = {
    actorTypeRow<Actor>(ActorType::actor, "Actor", "scripted, or wandering with no script", true,
                        13, "#ff4080ff"),
    actorTypeRow<PlayerActor>(ActorType::playerActor, "PlayerActor", "the hero", false, 1,
                              "#ffe0c020"),
    actorTypeRow<WallFollowerActor>(ActorType::wallFollowerActor, "WallFollowerActor", "", false, 1,
                                    "#ff40c040"),
};

constexpr bool rowsInNumberOrder() {
  for (std::size_t i = 0; i < actorTypes.size(); ++i)
    if (static_cast<std::size_t>(actorTypes[i].type) != i) return false;
  return true;
}
static_assert(rowsInNumberOrder(), "each row of actorTypes sits at its type's number");

// The storage one record of any type needs.
inline constexpr std::size_t actorRecordBytes =
    std::max_element(actorTypes.begin(), actorTypes.end(),
                     [](const auto& a, const auto& b) { return a.bytes < b.bytes; }) -> bytes;
inline constexpr std::size_t actorRecordAlign =
    std::max_element(actorTypes.begin(), actorTypes.end(),
                     [](const auto& a, const auto& b) { return a.align < b.align; }) -> align;

// The row of type number `number`, or nullptr when no type has it.
constexpr const ActorTypeRow* findActorType(uint8_t number) {
  return number < actorTypes.size() ? &actorTypes[number] : nullptr;
}
// The row of `type`; a value no row has (only a cast makes one) reads as the base Actor's.
constexpr const ActorTypeRow& actorTypeOf(ActorType type) {
  // By index, with no pointer test: the tool's constant tables read it at compile time, where
  // a sanitised build will not compare a row's address with null.
  const auto number = static_cast<std::size_t>(type);
  return number < actorTypes.size() ? actorTypes[number] : actorTypes[0];
}

}  // namespace actors
