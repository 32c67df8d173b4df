// Whether the hero may start on a chosen cell.
#include "app/start_cell.h"

#include "graphics/level.h"

namespace app {

// Checks the bounds, then the level's size, then the tile, so the map byte is read only once the
// index is known to lie within the level.
std::optional<std::string> startFault(const std::vector<uint8_t>& level, hosts::StartCell cell) {
  const std::string named =
      "cell (" + std::to_string(cell.col) + ", " + std::to_string(cell.row) + ")";
  // Without the column test, column 260 would read the first cell of the next row.
  if (cell.col >= graphics::mapColumns || cell.row >= graphics::mapRows)
    return named + " is outside the 260 x 220 map (0,0 to 259,219)";
  constexpr std::size_t mapOffset = graphics::paletteBytes + graphics::tileSetBytes;
  if (level.size() < static_cast<std::size_t>(graphics::levelFileBytes)) return std::nullopt;
  // The map is stored row by row: cell (3, 4) is byte 4 * 260 + 3 = 1043 of it.
  const uint8_t tile =
      level[mapOffset + static_cast<std::size_t>(cell.row) * graphics::mapColumns + cell.col];
  if (tile < graphics::firstWallTile) return std::nullopt;
  return named + " is a wall (tile " + std::to_string(tile) +
         "); the hero starts on a floor cell (tiles 1 to 9)";
}

}  // namespace app
