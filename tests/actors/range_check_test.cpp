// Indexes outside their tables are the fatal range error 201, as every checked index is, each
// reported at its own site.
#include <gtest/gtest.h>

#include <functional>

#include "actors/actor_table.h"
#include "actors/drawing.h"
#include "core/fatal_sites.h"
#include "core/runtime_error.h"
#include "input/key_table.h"

namespace actors {
namespace {

// Runs a table of accesses through one loop: an index just outside its range must throw
// core::Termination with the address of its own check, and the index on the upper edge must throw
// nothing. The callbacks hold references to the tables built first, so those have to outlive the
// cases. The accessed values are dropped, since only the throw counts.
TEST(RangeChecks, IndexesOutsideTheirTablesEndTheProgramWithError201) {
  ActorTable table;  // the demo's four
  ActorTable large;
  large.setCount(20);
  DrawOrder order;
  input::KeyTable keys;
  struct Case {
    const char* what;
    std::function<void()> access;
    bool fails;
    // Compared only when `fails` is set; the passing cases leave it empty.
    core::FarPtr site;
  };
  namespace site = core::fatalSite;
  // The ranges leave out 0 and include their upper limit: with a count of 20, index 20 passes and
  // 21 fails.
  const Case cases[] = {
      {"actor 0", [&] { table[0]; }, true, site::actorIndex},
      {"actor 5", [&] { table[5]; }, true, site::actorIndex},
      {"actor 4", [&] { table[4]; }, false, {}},
      {"actor 21 of 20", [&] { large[21]; }, true, site::actorIndex},
      {"actor 20 of 20", [&] { large[20]; }, false, {}},
      {"constructing actor 21 of 20", [&] { large.construct<Actor>(21, 0, 0, 0, 0, 0); }, true,
       site::actorIndex},
      {"draw position 0", [&] { order[0]; }, true, site::drawOrderPosition},
      {"draw position 65", [&] { order[65]; }, true, site::drawOrderPosition},
      {"draw position 64", [&] { order[64]; }, false, {}},
      {"key 0", [&] { keys[0]; }, true, site::keyTableIndex},
      {"key 129", [&] { keys[129]; }, true, site::keyTableIndex},
      {"key 128", [&] { keys[128]; }, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.fails) {
      EXPECT_NO_THROW(c.access());
      continue;
    }
    try {
      c.access();
      ADD_FAILURE() << "no error";
    } catch (const core::Termination& t) {
      EXPECT_TRUE(t.fatal);
      EXPECT_EQ(t.exitCode, 201);
      EXPECT_EQ(t.errorAddress, c.site);
    }
  }
}

}  // namespace
}  // namespace actors
