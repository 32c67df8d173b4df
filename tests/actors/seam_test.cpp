// The actors' headers bring in no device: what they see of the engine is the map, the keys,
// the joystick tests and the drawing calls, never the machine those run on.
#include <gtest/gtest.h>

#include <type_traits>

#include "actors/actor.h"
#include "actors/actor_table.h"
#include "actors/drawing.h"
#include "actors/player.h"
#include "actors/script.h"
#include "actors/wall_follower.h"
#include "actors/world.h"

namespace {

template <typename T, typename = void>
struct IsComplete : std::false_type {};
template <typename T>
struct IsComplete<T, std::void_t<decltype(sizeof(T))>> : std::true_type {};

// Checked when this file compiles: including platform/machine.h from an actor header breaks
// the build here.
static_assert(!IsComplete<platform::Machine>::value,
              "an actors/ header includes the Machine; declare it instead");

TEST(ActorsSeam, TheActorHeadersCompileWithoutTheMachine) {
  EXPECT_FALSE(IsComplete<platform::Machine>::value);
}

}  // namespace
