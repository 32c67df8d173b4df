// Fuzzes the world file, as the asset tool writes it and as the game plays it: any bytes are
// read or refused with a WorldFileError whose offset lies inside the file (or at its end);
// what is read writes back to the very same bytes, so that reader and writer agree on every
// layout they accept; and the game plays what is read for a few frames, with the hero
// throwing, ending well or with its range error (a start off the map, a song byte that breaks
// the format), never worse.
#include <cstddef>
#include <cstdint>
#include <span>

#include "driver/program.h"
#include "driver/world_file.h"
#include "hosts/headless/headless_host.h"
#include "support/test_level.h"
#include "support/test_sprites.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static testing_support::TempDir dir;
  static const bool written = [] {
    testing_support::TestLevel::walledRooms().write(dir.path() / "EDITOR.DAT");
    testing_support::writeTestSpriteLibrary(dir.path() / "SPRITELIB.DAT");
    return true;
  }();
  (void)written;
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

  testing_support::writeFile(dir.path() / "WORLD.DAT", again);
  hosts::Recording input;
  using platform::InputEvent;
  input.events = {{4, InputEvent::Kind::key, 0x1D},
                  {8, InputEvent::Kind::key, 0x9D},
                  {8, InputEvent::Kind::key, 0xE0},
                  {8, InputEvent::Kind::key, 0x4D}};
  hosts::HeadlessHost host(std::move(input));
  platform::Machine machine(host, {.currentDirectory = dir.path()});
  driver::Program program(machine, {.lastFrame = 12});
  const int code = program.run();
  if (code != 0 && code != 201) __builtin_trap();
  return 0;
}
