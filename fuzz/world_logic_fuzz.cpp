// Fuzzes a version 2 world's logic: the bytes after a fixed header and actor table (the hero,
// two characters, the boomerang, no song) are read or refused with a WorldFileError whose
// offset lies inside the file; what is read writes back to the same bytes; and the game plays
// it for a few frames, the hero walking and throwing, ending well (its ending included) or
// with its range error (a song byte that breaks the format), never worse.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "driver/program.h"
#include "driver/world_file.h"
#include "hosts/headless/headless_host.h"
#include "support/test_level.h"
#include "support/test_sprites.h"

namespace {

std::vector<uint8_t> header() {
  driver::WorldFile w;
  w.actors = {{.type = actors::ActorType::playerActor, .roomCol = 13, .x = 32, .y = 32},
              {.roomCol = 13, .x = 96, .y = 32, .script = "rl"},
              {.type = actors::ActorType::wallFollowerActor, .roomCol = 13, .x = 32, .y = 96},
              {.spriteBase = 25}};
  std::vector<uint8_t> bytes = driver::encodeWorldFile(w);
  bytes[8] = driver::worldLogicVersion;  // the version's low byte
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static testing_support::TempDir dir;
  static const std::vector<uint8_t> start = header();
  static const bool written = [] {
    testing_support::TestLevel::walledRooms().write(dir.path() / "EDITOR.DAT");
    testing_support::writeTestSpriteLibrary(dir.path() / "SPRITELIB.DAT");
    return true;
  }();
  (void)written;
  std::vector<uint8_t> bytes = start;
  bytes.insert(bytes.end(), data, data + size);
  driver::WorldFile world;
  try {
    world = driver::parseWorldFile(bytes);
  } catch (const driver::WorldFileError& e) {
    if (e.offset < start.size() || e.offset > bytes.size()) __builtin_trap();
    return 0;
  }
  if (world.version != driver::worldLogicVersion) __builtin_trap();
  const std::vector<uint8_t> again = driver::encodeWorldFile(world);
  if (again != bytes) __builtin_trap();

  testing_support::writeFile(dir.path() / "WORLD.DAT", again);
  hosts::Recording input;
  using platform::InputEvent;
  input.events = {{0, InputEvent::Kind::key, 0x4D},
                  {8, InputEvent::Kind::key, 0x1D},
                  {12, InputEvent::Kind::key, 0x9D},
                  {40, InputEvent::Kind::key, 0x50}};
  hosts::HeadlessHost host(std::move(input));
  platform::Machine machine(host, {.currentDirectory = dir.path()});
  driver::Program program(machine, {.lastFrame = 40});
  const int code = program.run();
  if (code != 0 && code != 201) __builtin_trap();
  return 0;
}
