// Fuzzes the script interpreter: any script, thought through for many frames on a walled room,
// must end in nothing worse than the fatal range error of a number over 255.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "actors/actor.h"
#include "support/actor_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  testing_support::ActorWorld w;
  w.wallBorder();
  actors::Actor a(13, testing_support::testRoomCol, testing_support::testRoomRow, 80, 80);
  a.script.assign(
      std::string_view(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 255)));
  try {
    for (int frame = 0; frame < 2000; ++frame) {
      a.think(w.world);
      if (a.scriptPos > a.script.length()) __builtin_trap();
      if (a.speechShown > a.speech.length()) __builtin_trap();
    }
  } catch (const testing_support::FatalError& e) {
    if (!e.fatal || e.exitCode != static_cast<uint16_t>(core::RuntimeError::rangeCheck))
      __builtin_trap();
  }
  return 0;
}
