// Level loading and the room renderer.
#include "graphics/level.h"

#include <cstring>

#include "core/bytes.h"
#include "core/fatal_sites.h"
#include "core/runtime_error.h"
#include "graphics/frame.h"
#include "platform/machine.h"

namespace graphics {

uint16_t Level::cellOffset(int cell) const {
  return core::peek16(cellOffsets() + 2 * cell);
}

uint16_t Level::cellSource(int cell) const {
  return core::peek16(cellSources() + 2 * cell);
}

void Level::fillCellOffsets() {
  // 4912 is 16 rows of 320 bytes less the 208 just stepped over.
  uint16_t v = roomViewOrigin;
  uint8_t* entry = cellOffsets();
  for (int r = 0; r < roomRows; ++r) {
    for (int c = 0; c < roomColumns; ++c, entry += 2) {
      core::poke16(entry, v);
      v = static_cast<uint16_t>(v + 16);
    }
    v = static_cast<uint16_t>(v + 4912);
  }
}

void Level::load(const char* fileName, uint8_t* palette) {
  platform::Dos& dos = machine_.dos();
  // Opened for reading only: the file is never written, and a read-only copy must load.
  const auto opened = dos.open(fileName, platform::DosAccess::read);
  if (!opened.ok())
    core::raiseRuntimeError(static_cast<uint16_t>(opened.error), core::fatalSite::levelOpen);
  const uint16_t handle = opened.value;
  auto readExactly = [&](uint8_t* into, uint16_t count, core::FarPtr site) {
    const auto got = dos.read(handle, into, count);
    if (!got.ok()) core::raiseRuntimeError(static_cast<uint16_t>(got.error), site);
    if (got.value != count) core::raiseRuntimeError(core::RuntimeError::readError, site);
  };
  readExactly(palette, paletteBytes, core::fatalSite::levelPaletteRead);
  readExactly(tileSet(), tileSetBytes, core::fatalSite::levelTileRead);
  readExactly(levelMap, mapBytes, core::fatalSite::levelMapRead);
  if (const auto closed = dos.close(handle); closed != platform::DosError::none) {
    core::raiseRuntimeError(static_cast<uint16_t>(closed), core::fatalSite::levelClose);
  }
}

void Level::drawRoom(uint16_t col, uint16_t row, uint8_t* backgroundBuffer) {
  if (col > mapColumns - roomColumns || row > mapRows - roomRows) {
    core::raiseRuntimeError(core::RuntimeError::rangeCheck, core::fatalSite::roomRange);
  }
  // The source pass first, then the copy pass, which does no multiplication.
  const uint8_t* cell = levelMap + mapColumns * row + col;
  for (int r = 0; r < roomRows; ++r, cell += mapColumns - roomColumns) {
    for (int c = 0; c < roomColumns; ++c, ++cell) {
      const uint8_t t = *cell;
      // A byte outside 1 to 143 names no tile; it shows as a plain cell of colour 0 (the
      // out-of-range source marks it) and never reads outside the tile set.
      const uint16_t source =
          (t >= 1 && t <= tileCount) ? static_cast<uint16_t>(tileBytes * (t - 1)) : 0xFFFF;
      core::poke16(cellSources() + 2 * (roomColumns * r + c), source);
    }
  }
  std::memset(backgroundBuffer, 0, frameBytes);
  for (int i = 0; i < roomCells; ++i) {
    const uint16_t source = cellSource(i);
    if (source == 0xFFFF) continue;  // the buffer is already 0 there
    const uint8_t* from = tileSet() + source;
    uint8_t* to = backgroundBuffer + cellOffset(i);
    for (int line = 0; line < 16; ++line, from += 16, to += frameWidth) std::memcpy(to, from, 16);
  }
}

}  // namespace graphics
