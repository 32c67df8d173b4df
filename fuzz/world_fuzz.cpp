// Fuzzes the world file's reader: any bytes are read or refused with a WorldFileError whose
// offset lies inside the file (or at its end), and what is read writes back to the very same
// bytes, so that reader and writer agree on every layout they accept.
#include <cstddef>
#include <cstdint>
#include <span>

#include "driver/world_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  driver::WorldFile world;
  try {
    world = driver::parseWorldFile(bytes);
  } catch (const driver::WorldFileError& e) {
    if (e.offset > size) __builtin_trap();
    return 0;
  }
  if (world.actors.size() < 2 || world.actors.size() > driver::maxWorldActors) __builtin_trap();
  if (world.actors.front().type != actors::ActorType::playerActor) __builtin_trap();
  if (world.actors.back().type != actors::ActorType::actor) __builtin_trap();
  const std::vector<uint8_t> again = driver::encodeWorldFile(world);
  if (again.size() != size || !std::equal(again.begin(), again.end(), data)) __builtin_trap();
  return 0;
}
