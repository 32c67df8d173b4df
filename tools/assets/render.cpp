// Drawing tiles of a level into indexed pictures.
#include "assets/render.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <utility>

#include "actors/actor.h"
#include "authoring/actor_check.h"
#include "graphics/builtin_palette.h"

namespace assets {

using namespace authoring;
namespace {

// Draws a rectangle of map cells into one indexed picture, 16 by 16 pixels a cell; the world and
// room pictures differ only in the rectangle they ask for. Tile pixels are copied unchanged as
// indexes into the built-in palette, and the level's own palette block is not used.
image::IndexedImage renderCells(const LevelData& level, int col, int row, int columns, int rows) {
  image::IndexedImage out;
  out.width = static_cast<uint32_t>(columns * 16);
  out.height = static_cast<uint32_t>(rows * 16);
  out.palette = image::widenPalette(graphics::builtinPalette.data());
  out.pixels.assign(static_cast<std::size_t>(out.width) * out.height, 0);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      // cell() checks no bounds, so the rectangle must lie inside the map.
      const int t = level.cell(col + c, row + r);
      if (t < 1 || t > graphics::tileCount) continue;
      const uint8_t* tile = level.tile(t);
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
          out.pixels[static_cast<std::size_t>(r * 16 + y) * out.width + c * 16 + x] =
              tile[y * 16 + x];
    }
  return out;
}

}  // namespace

image::IndexedImage renderWorld(const LevelData& level) {
  return renderCells(level, 0, 0, graphics::mapColumns, graphics::mapRows);
}

image::IndexedImage renderRoom(const LevelData& level, int col, int row) {
  return renderCells(level, col, row, graphics::roomColumns, graphics::roomRows);
}

namespace {

void plot(image::IndexedImage& picture, int x, int y, uint8_t colour) {
  if (x < 0 || y < 0 || x >= static_cast<int>(picture.width) ||
      y >= static_cast<int>(picture.height))
    return;
  picture.pixels[static_cast<std::size_t>(y) * picture.width + static_cast<std::size_t>(x)] =
      colour;
}

// A straight line; a route's lines are a frame's move, at most 4 pixels on each axis.
void line(image::IndexedImage& picture, int x0, int y0, int x1, int y1, uint8_t colour) {
  const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
  for (int i = 0; i <= steps; ++i)
    plot(picture, steps == 0 ? x0 : x0 + (x1 - x0) * i / steps,
         steps == 0 ? y0 : y0 + (y1 - y0) * i / steps, colour);
}

// The point a route is drawn through: the middle of the box's lower half.
std::pair<int, int> routePoint(int x, int y) {
  return {x + actors::boxPixels / 2, y + actors::boxPixels * 3 / 4};
}

}  // namespace

std::vector<std::string> drawRoutes(image::IndexedImage& room, int col, int row,
                                    const driver::WorldFile& world,
                                    const std::vector<uint8_t>& map) {
  std::vector<std::string> drawn;
  std::set<std::pair<int, int>> stops;
  for (std::size_t i = 0; i < world.actors.size(); ++i) {
    const driver::WorldActor& a = world.actors[i];
    if (a.roomCol != col || a.roomRow != row || !hasRoute(world, i, map)) continue;
    const uint8_t colour = a.speechColor;
    for (int d = 0; d < actors::boxPixels; ++d) {
      plot(room, a.x + d, a.y, colour);
      plot(room, a.x + d, a.y + actors::boxPixels - 1, colour);
      plot(room, a.x, a.y + d, colour);
      plot(room, a.x + actors::boxPixels - 1, a.y + d, colour);
    }
    std::pair<int, int> last = routePoint(a.x, a.y);
    followRoute(a, map, [&](const actors::Actor& now, int, bool blocked) {
      // The route ends as the actor leaves the room: a move out of it is not drawn.
      if (now.roomCol != col || now.roomRow != row) return;
      const std::pair<int, int> here = routePoint(now.x, now.y);
      line(room, last.first, last.second, here.first, here.second, colour);
      last = here;
      if (blocked) stops.insert(here);
    });
    drawn.push_back(actorName(i, a));
  }
  // Over every line, so that no later pass hides where a wall stopped one.
  for (const auto& [x, y] : stops)
    for (int d = -2; d <= 2; ++d) {
      plot(room, x + d, y + d, routeStopColour);
      plot(room, x + d, y - d, routeStopColour);
    }
  return drawn;
}

}  // namespace assets
