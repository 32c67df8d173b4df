// The actor types' table: each row found by its number, and making its class.
#include "actors/actor_types.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "actors/actor_table.h"

namespace actors {
namespace {

struct TypeCase {
  uint8_t number;
  const char* name;
  const std::type_info& made;
  bool playsScript;
};
const TypeCase typeCases[] = {
    {0, "Actor", typeid(Actor), true},
    {1, "PlayerActor", typeid(PlayerActor), false},
    {2, "WallFollowerActor", typeid(WallFollowerActor), false},
};

TEST(ActorTypes, EachRowIsFoundByItsNumber) {
  ASSERT_EQ(actorTypes.size(), std::size(typeCases));
  for (const TypeCase& c : typeCases) {
    SCOPED_TRACE(c.name);
    const ActorTypeRow* row = findActorType(c.number);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(static_cast<uint8_t>(row->type), c.number);
    EXPECT_STREQ(row->name, c.name);
    EXPECT_EQ(row->playsScript, c.playsScript);
    EXPECT_EQ(&actorTypeOf(row->type), row);
  }
}

TEST(ActorTypes, NumbersNoTypeHas) {
  for (const int number : {static_cast<int>(actorTypes.size()), 127, 255}) {
    SCOPED_TRACE(number);
    EXPECT_EQ(findActorType(static_cast<uint8_t>(number)), nullptr);
  }
  // A value only a cast makes reads as the base Actor's row, as start-up has always made it.
  EXPECT_EQ(&actorTypeOf(static_cast<ActorType>(9)), &actorTypes[0]);
}

TEST(ActorTypes, AFullTableOfEveryTypeKeepsEachRecordAndItsClass) {
  ActorTable table;
  table.setCount(ActorTable::capacity);
  auto rowOf = [](uint8_t i) -> const TypeCase& { return typeCases[i % std::size(typeCases)]; };
  // Every type beside every other, each record with values of its own, all written before
  // any is read: a slot too small or a record made in the wrong slot shows in a neighbour.
  for (uint8_t i = 1; i <= table.count(); ++i) {
    Actor& a = table.construct(i, *findActorType(rowOf(i).number), static_cast<int16_t>(i), 13, 11,
                               static_cast<int16_t>(2 * i), static_cast<int16_t>(3 * i));
    a.script.assign(std::string(255, static_cast<char>('A' + i % 26)));
    a.scriptWait = i;
  }
  for (uint8_t i = 1; i <= table.count(); ++i) {
    SCOPED_TRACE(int{i});
    const Actor& a = table[i];
    EXPECT_EQ(typeid(a), rowOf(i).made);
    EXPECT_EQ(a.spriteBase, i);
    EXPECT_EQ(a.roomCol, 13);
    EXPECT_EQ(a.roomRow, 11);
    EXPECT_EQ(a.x, 2 * i);
    EXPECT_EQ(a.y, 3 * i);
    EXPECT_EQ(a.depthKey, 13 + 2 * i);
    EXPECT_EQ(a.script.view(), std::string(255, static_cast<char>('A' + i % 26)));
    EXPECT_EQ(a.scriptWait, i);
  }
}

}  // namespace
}  // namespace actors
