// The kinds of point an actors layer holds: each actor type's row, the hero's first, then the
// boomerang; found by name in any case.
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>

#include "actors/actor_types.h"
#include "authoring/actor_check.h"

namespace authoring {
namespace {

// Checks the table actorKinds against a literal list of four rows, in order, and the lookup
// findActorKind against names it must and must not find. The first test walks table and list by
// the same index, and where a row has a type it compares it with the actors' own table as well.
TEST(ActorKinds, TheHeroFirstThenEachOtherTypeThenTheBoomerang) {
  struct Case {
    const char* name;
    std::optional<actors::ActorType> type;
    int16_t sprites;
    bool plays;
  };
  const Case cases[] = {
      {"PlayerActor", actors::ActorType::playerActor, 1, false},
      {"Actor", actors::ActorType::actor, 13, true},
      {"WallFollowerActor", actors::ActorType::wallFollowerActor, 1, false},
      {"Boomerang", std::nullopt, actors::boomerangSprite, false},
  };
  // Stops the test on a difference, as the loop below runs to the table's size and indexes cases
  // with it.
  ASSERT_EQ(actorKinds.size(), std::size(cases));
  for (std::size_t i = 0; i < actorKinds.size(); ++i) {
    const ActorKind& k = actorKinds[i];
    SCOPED_TRACE(cases[i].name);
    EXPECT_STREQ(k.name, cases[i].name);
    EXPECT_EQ(k.type, cases[i].type);
    EXPECT_EQ(k.sprites, cases[i].sprites);
    EXPECT_EQ(k.plays, cases[i].plays);
    // A type's kind is its row's, role and colour as well.
    if (k.type) {
      // The boomerang's type is nullopt, so it has no row to compare and must not be dereferenced.
      const actors::ActorTypeRow& row = actors::actorTypeOf(*k.type);
      EXPECT_STREQ(k.name, row.name);
      EXPECT_STREQ(k.role, row.role);
      EXPECT_STREQ(k.tiledColour, row.sourceColour);
    }
  }
  // The separator passed in stands only before the last name; commas part the others.
  EXPECT_EQ(actorKindChoices(" or "),
            "PlayerActor (the hero), Actor (scripted, or wandering with no script), "
            "WallFollowerActor or Boomerang");
}

TEST(ActorKinds, FoundByTheirNameInAnyCaseAndWhole) {
  for (const char* name :
       {"PlayerActor", "playeractor", "ACTOR", "wallFollowerActor", "boomerang"}) {
    SCOPED_TRACE(name);
    const ActorKind* k = findActorKind(name);
    ASSERT_NE(k, nullptr);
    // Both names are lowered to show which row came back: "ACTOR" must find Actor, not
    // PlayerActor.
    std::string lower(k->name), asked(name);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : asked) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(lower, asked);
  }
  // A match on a beginning, or one that trimmed spaces, would find some of these.
  for (const char* name : {"", "Wallfollower", "Actor ", "PlayerActors", "Act"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(findActorKind(name), nullptr);
  }
}

}  // namespace
}  // namespace authoring
