// Fuzzes the sprite blitter: any library, every sprite number it could name, drawn at the
// corners of the room view into a surface of exactly 64000 bytes, so that AddressSanitizer
// reports any read or write out of bounds.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <vector>

#include "graphics/frame.h"
#include "graphics/sprite_library.h"
#include "hosts/headless/headless_host.h"
#include "platform/machine.h"
#include "support/test_level.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static testing_support::TempDir dir;
  {
    std::ofstream out(dir.path() / "SPRITELIB.DAT", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  hosts::HeadlessHost host;
  platform::Machine machine(host, {.currentDirectory = dir.path()});
  graphics::SpriteLibrary sprites(machine);
  std::vector<uint8_t> surface(graphics::frameBytes);
  sprites.setSpriteOrigin(surface.data(), graphics::roomViewOrigin);
  const int code = machine.runtime().run([&] {
    sprites.loadSpriteLibrary("SPRITELIB.DAT");
    for (uint16_t n = 0; n < 40; ++n) {
      for (auto [x, y] :
           {std::pair<uint16_t, uint16_t>{0, 0}, {192, 160}, {0, 160}, {300, 190}, {65535, 65535}})
        sprites.drawSprite(n, x, y);
    }
  });
  if (code != 0) __builtin_trap();
  return 0;
}
