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

#include "authoring/actor_check.h"
#include "authoring/asset_files.h"
#include "authoring/level_data.h"
#include "authoring/palette_map.h"
#include "authoring/song_check.h"
#include "authoring/song_text.h"
#include "authoring/sprite_codec.h"
#include "authoring/sprite_sheet.h"
#include "authoring/tiled.h"
#include "authoring/world_check.h"
#include "authoring/world_sources.h"
#include "image/png.h"
#include "support/test_level.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  try {
    authoring::checkLevel(authoring::parseLevelFile(bytes, "fuzz.dat"));
  } catch (const authoring::AssetError&) {
  }
  try {
    authoring::decodeSpriteLibrary(bytes);
  } catch (const authoring::AssetError&) {
  }
  // The bytes as song text, as streams for the writer and the sequencer's view, as a script.
  const std::string text(bytes.begin(), bytes.end());
  authoring::parseSongText(text);
  const std::vector<std::vector<uint8_t>> channels = {bytes};
  authoring::checkSongStreams({channels, {}});
  authoring::songSizeText(channels);
  try {
    authoring::writeSongText(channels);
  } catch (const std::invalid_argument&) {
  }
  authoring::readScript(text.substr(0, 255));
  static testing_support::TempDir dir;
  for (const char* name : {"world.tmx", "sheet.png", "world.song", "WORLD.DAT"}) {
    std::ofstream out(dir.path() / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  try {
    const std::filesystem::path tmx = dir.path() / "world.tmx";
    authoring::checkMapWorld(tmx, authoring::readTmx(tmx));
  } catch (const authoring::AssetError&) {
  } catch (const image::PngError&) {
  }
  authoring::checkWorldFile(dir.path() / "WORLD.DAT", bytes);
  const authoring::ColourTarget target = authoring::builtinTarget();
  try {
    authoring::tileEntries(authoring::loadTileGraphics(dir.path() / "sheet.png"), target);
  } catch (const authoring::AssetError&) {
  }
  try {
    authoring::sheetSprites(authoring::readSpriteSheet(dir.path() / "sheet.png"), 0, target,
                            "sheet.png");
  } catch (const authoring::AssetError&) {
  }
  return 0;
}
