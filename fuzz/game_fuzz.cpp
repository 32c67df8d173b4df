// Fuzzes the whole game: a map of fuzzed cells under a level's palette and tiles, and fuzzed
// key presses, played for a few hundred frames on the headless host. The game may end with
// its range error (a map can send an actor where no room is) but nothing worse.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "driver/program.h"
#include "hosts/headless/headless_host.h"
#include "support/test_level.h"
#include "support/test_sprites.h"

namespace {

// The keys the game reads, as make codes; the extended ones with their prefix.
constexpr uint8_t keys[][2] = {{0xE0, 0x48}, {0xE0, 0x50}, {0xE0, 0x4B},
                               {0xE0, 0x4D}, {0x00, 0x1D}, {0x00, 0x01}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static testing_support::TempDir dir;
  static const bool sprites = [] {
    testing_support::writeTestSpriteLibrary(dir.path() / "SPRITELIB.DAT");
    return true;
  }();
  (void)sprites;
  if (size < 2) return 0;
  // The first half paints the map, cell after cell, repeated; the rest are key events.
  const std::size_t mapBytes = size / 2;
  testing_support::TestLevel level;
  for (int r = 0; r < 220; ++r)
    for (int c = 0; c < 260; ++c)
      level.cell(c, r) = data[(static_cast<std::size_t>(r) * 260 + c) % mapBytes];
  level.write(dir.path() / "EDITOR.DAT");
  hosts::Recording input;
  uint32_t tick = 0;
  for (std::size_t i = mapBytes; i < size; ++i) {
    tick += data[i] >> 4;
    const auto& key = keys[(data[i] & 15) % 6];
    const uint8_t release = (data[i] & 8) ? 0x80 : 0x00;
    if (key[0])
      input.events.push_back(
          {.tick = tick, .kind = platform::InputEvent::Kind::key, .byte = key[0]});
    input.events.push_back({.tick = tick,
                            .kind = platform::InputEvent::Kind::key,
                            .byte = static_cast<uint8_t>(key[1] | release)});
  }
  hosts::HeadlessHost host(std::move(input));
  platform::Machine machine(host, {.currentDirectory = dir.path()});
  driver::Program program(machine, {.lastFrame = 300});
  const int code = program.run();
  if (code != 0 && code != 201) __builtin_trap();
  return 0;
}
