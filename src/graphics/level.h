// The level file (palette, 143 tiles, 260 x 220 map) and the room renderer.
#pragma once

#include <cstdint>

#include "graphics/frame.h"

namespace platform {
class Machine;
}  // namespace platform

namespace graphics {

constexpr int mapColumns = 260;
constexpr int mapRows = 220;
constexpr int mapBytes = mapColumns * mapRows;  // 57200
constexpr int tileCount = 143;
constexpr int tileBytes = 256;
constexpr int tileSetBytes = tileCount * tileBytes;  // 36608
constexpr int roomColumns = 13;
constexpr int roomRows = 11;
constexpr int roomCells = roomColumns * roomRows;                       // 143
constexpr int levelFileBytes = paletteBytes + tileSetBytes + mapBytes;  // 94576
// The tile block: cellOffsets, cellSources, tileSet, in one allocation.
constexpr int cellSourcesOffset = roomCells * 2;                  // 286
constexpr int tileSetOffset = cellSourcesOffset + roomCells * 2;  // 572
constexpr int tileBlockBytes = tileSetOffset + tileSetBytes;      // 37180
// A tile number of 10 or more is a wall.
constexpr uint8_t firstWallTile = 10;

class Level {
 public:
  explicit Level(platform::Machine& machine) : machine_(machine) {}

  // Heap blocks allocated by the driver at start-up.
  uint8_t* levelMap = nullptr;   // 57200 bytes, cell (c, r) at 260r + c
  uint8_t* tileBlock = nullptr;  // 37180 bytes

  uint8_t* cellOffsets() const { return tileBlock; }
  uint8_t* cellSources() const { return tileBlock + cellSourcesOffset; }
  uint8_t* tileSet() const { return tileBlock + tileSetOffset; }
  uint16_t cellOffset(int cell) const;
  uint16_t cellSource(int cell) const;

  // Fills cellOffsets: the offset of each cell's top-left pixel in the background buffer, as
  // a running 16-bit value (installHandlers does this). The frames are heap blocks, which
  // start a paragraph: the buffer's first byte is offset 0.
  void fillCellOffsets();

  // Reads `fileName` into `palette` (paletteBytes), the tile set and the map. A failure to open,
  // a short read or a failed close is fatal with the DOS or read error.
  void load(const char* fileName, uint8_t* palette);

  // Paints the room whose top-left map cell is (col, row) into `backgroundBuffer`, whose cell
  // offsets installHandlers has filled. A window reaching outside the map (col above 247 or
  // row above 209) is the fatal range error.
  void drawRoom(uint16_t col, uint16_t row, uint8_t* backgroundBuffer);

 private:
  platform::Machine& machine_;
};

}  // namespace graphics
