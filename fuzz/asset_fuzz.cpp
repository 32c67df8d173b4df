// Fuzzes the asset tool's readers: any bytes as a level file, a sprite library, a Tiled map
// (with its actors layer and song), a tile or sprite sheet, a song file and its length, a
// script and a world file give data (checked as `check` would) or an AssetError naming the
// file, never a crash.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "assets/actor_check.h"
#include "assets/asset_files.h"
#include "assets/level_data.h"
#include "assets/palette_map.h"
#include "assets/song_check.h"
#include "assets/song_text.h"
#include "assets/sprite_codec.h"
#include "assets/sprite_sheet.h"
#include "assets/tiled.h"
#include "assets/world_check.h"
#include "assets/world_commands.h"
#include "image/png.h"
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
  // The bytes as song text, as streams for the writer and the sequencer's view, as a script.
  const std::string text(bytes.begin(), bytes.end());
  assets::parseSongText(text);
  const std::vector<std::vector<uint8_t>> channels = {bytes};
  assets::checkSongStreams({channels, {}});
  assets::songSizeText(channels);
  try {
    assets::writeSongText(channels);
  } catch (const std::invalid_argument&) {
  }
  assets::readScript(text.substr(0, 255));
  static testing_support::TempDir dir;
  for (const char* name : {"world.tmx", "sheet.png", "world.song", "WORLD.DAT"}) {
    std::ofstream out(dir.path() / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  try {
    const std::filesystem::path tmx = dir.path() / "world.tmx";
    assets::checkMapWorld(tmx, assets::readTmx(tmx));
  } catch (const assets::AssetError&) {
  } catch (const image::PngError&) {
  }
  assets::checkWorldFile(dir.path() / "WORLD.DAT", bytes);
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
