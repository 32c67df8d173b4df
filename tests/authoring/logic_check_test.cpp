// The walk over the state a world's events use, and the logic's checks of a world file, whose
// events are named by their numbers.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "authoring/asset_files.h"
#include "authoring/logic_uses.h"
#include "driver/world_file.h"
#include "support/test_level.h"
#include "tools/tool_run.h"

namespace authoring {
namespace {

using driver::ActionKind;
using driver::ConditionOp;

// Pins the order and numbering of stateUses: the condition's uses come first, then the actions'
// changes. `at` counts within its own list, so 2 means the third condition node in a test but the
// third action in a change.
TEST(StateUses, AnEventsTestsComeBeforeItsChangesEachAtItsNodeOrAction) {
  // if not door and coins >= 3: say, set key, add coins, hide, clear door, take coins
  const driver::WorldEvent event{
      .condition = {{.op = ConditionOp::both},
                    {.op = ConditionOp::negate},
                    {.op = ConditionOp::equal, .variable = 0, .value = 1},
                    {.op = ConditionOp::atLeast, .counter = true, .variable = 0, .value = 3}},
      .actions = {{.kind = ActionKind::say, .actor = 2, .lines = {"Hi"}},
                  {.kind = ActionKind::setFlag, .variable = 1},
                  {.kind = ActionKind::addCounter, .variable = 0, .amount = 1},
                  {.kind = ActionKind::hideActor, .actor = 2},
                  {.kind = ActionKind::clearFlag, .variable = 0},
                  {.kind = ActionKind::takeCounter, .variable = 1, .amount = 2}}};
  // The `both` and `negate` nodes (0 and 1) and the `say` and `hideActor` actions (0 and 3) touch
  // no state and give no entry, yet they still count, so the tests sit at 2 and 3 and the changes
  // at 1, 2, 4 and 5. Flag 0 and counter 0 share a number and differ only by `counter`.
  const std::vector<StateUse> expected = {
      {.event = 1, .variable = 0, .at = 2},
      {.event = 1, .counter = true, .variable = 0, .at = 3},
      {.event = 1, .variable = 1, .changes = true, .at = 1},
      {.event = 1, .counter = true, .variable = 0, .changes = true, .at = 2},
      {.event = 1, .variable = 0, .changes = true, .at = 4},
      {.event = 1, .counter = true, .variable = 1, .changes = true, .at = 5},
  };
  EXPECT_EQ(stateUses(event, 1), expected);
  // The whole logic: event by event, each numbered in its place.
  driver::WorldLogic logic;
  // The first event only moves the hero and uses no state. It pushes `event` to index 1, the
  // number passed by hand above, so the same expected list must come out.
  logic.events = {{.actions = {{.kind = ActionKind::moveHero, .col = 14, .row = 1}}}, event};
  EXPECT_EQ(stateUses(logic), expected);
}

TEST(WorldFileLogic, CheckNamesTheEventsOfAWorldFileByTheirNumbers) {
  testing_support::TempDir dir;
  driver::WorldFile w = driver::builtinWorld();
  w.version = driver::worldLogicVersion;
  // One flag for each finding: `key` is tested but never set, `lamp` is set but never tested,
  // `unused` is neither.
  w.logic.flags = {{"key", 0}, {"lamp", 1}, {"unused", 0}};
  w.logic.events = {
      {.trigger = {.kind = driver::TriggerKind::touch, .actor = 2},
       .condition = {{.op = ConditionOp::equal, .variable = 0, .value = 1}},
       .actions = {{.kind = ActionKind::setFlag, .variable = 1}}},
      {.actions = {{.kind = ActionKind::say, .actor = 2, .lines = {"Hi", std::string(40, 'W')}}}}};
  writeFileBytes(dir.path() / "WORLD.DAT", driver::encodeWorldFile(w));
  const auto checked = testing_support::tool({"check", (dir.path() / "WORLD.DAT").string()});
  // The unset `key` and the line that is too wide are errors, which make the exit code 1; the
  // other two findings are warnings.
  EXPECT_EQ(checked.code, 1);
  // Messages count events and actions from 1, but flags from 0: `unused`, the third flag, is flag
  // 2. Forty W's make 240 pixels, 6 each, against the limit of 208. Each text is searched for
  // anywhere in the error output, so their order is not checked.
  for (const std::string& said : std::vector<std::string>{
           "WORLD.DAT: event 1's condition: flag 'key' is tested here, but no action sets "
           "it, so it keeps its start, 0, in every game\n",
           "WORLD.DAT: event 2, action 1: the line \"" + std::string(40, 'W') +
               "\" is 240 pixels wide and cannot fit a label of at most 208\n",
           std::string("WORLD.DAT: warning: event 1, action 1: flag 'lamp' is set here, but no "
                       "condition tests it"),
           std::string("WORLD.DAT: warning: the world file's flag 2: flag 'unused' is used by no "
                       "event, so it changes nothing")})
    EXPECT_NE(checked.err.find(said), std::string::npos) << checked.err;
}

}  // namespace
}  // namespace authoring
