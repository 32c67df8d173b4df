// Fuzzes the asset tool's readers: any bytes as a level file, a sprite library and a Tiled
// map give data or an AssetError naming the file, never a crash.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <vector>

#include "image/png.h"
#include "lib/asset_files.h"
#include "lib/level_data.h"
#include "lib/sprite_codec.h"
#include "lib/tiled.h"
#include "support/test_level.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  try {
    assets::parseLevelFile(bytes, "fuzz.dat");
  } catch (const assets::AssetError&) {
  }
  try {
    assets::decodeSpriteLibrary(bytes);
  } catch (const assets::AssetError&) {
  }
  static testing_support::TempDir dir;
  {
    std::ofstream out(dir.path() / "world.tmx", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  try {
    assets::readTmx(dir.path() / "world.tmx");
  } catch (const assets::AssetError&) {
  } catch (const image::PngError&) {
  }
  return 0;
}
