// Fuzzes the asset tool's readers: any bytes as a level file, a sprite library, a Tiled map
// and a tile or sprite sheet give data (checked as `check` would) or an AssetError naming the
// file, never a crash.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <vector>

#include "image/png.h"
#include "lib/asset_files.h"
#include "lib/level_data.h"
#include "lib/palette_map.h"
#include "lib/sprite_codec.h"
#include "lib/sprite_sheet.h"
#include "lib/tiled.h"
#include "lib/world_check.h"
#include "support/test_level.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  try {
    assets::checkLevel(assets::parseLevelFile(bytes, "fuzz.dat"));
  } catch (const assets::AssetError&) {
  }
  try {
    assets::decodeSpriteLibrary(bytes);
  } catch (const assets::AssetError&) {
  }
  static testing_support::TempDir dir;
  for (const char* name : {"world.tmx", "sheet.png"}) {
    std::ofstream out(dir.path() / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  try {
    assets::checkMap(assets::readTmx(dir.path() / "world.tmx"));
  } catch (const assets::AssetError&) {
  } catch (const image::PngError&) {
  }
  const assets::ColourTarget target = assets::builtinTarget();
  try {
    assets::tileEntries(assets::loadTileGraphics(dir.path() / "sheet.png"), target);
  } catch (const assets::AssetError&) {
  }
  try {
    assets::sheetSprites(assets::readSpriteSheet(dir.path() / "sheet.png"), 0, target, "sheet.png");
  } catch (const assets::AssetError&) {
  }
  return 0;
}
