// Room graph, landscapes and layouts of the demo world, turned into tile numbers.
#include "art/world_gen.h"

#include <algorithm>
#include <array>
#include <functional>
#include <string>

#include "art/tile_numbers.h"
#include "graphics/level.h"

namespace art {
namespace {

using graphics::mapColumns;
using graphics::mapRows;
using graphics::roomColumns;
using graphics::roomRows;
// Builds the whole tile map of a world from one seeded random stream. planRooms gives each room a
// landscape and matching openings, then generateWorld walks the rooms in index order: RoomBuilder
// lays out a Grid of cells, and paintRoom turns that grid into tile numbers in the shared map.
// Walls stay abstract (only a kind) until paintRoom, because their tile depends on their
// neighbours. Room 1 comes from a fixed drawing instead. The stream is shared by every step, so
// adding, removing or reordering a single draw changes what is generated after it.
constexpr int roomsAcross = mapColumns / roomColumns, roomsDown = mapRows / roomRows;
// Rooms are painted whole, so a map size that is not a multiple of the room size would leave cells
// that no room covers.
static_assert(roomsAcross * roomColumns == mapColumns && roomsDown * roomRows == mapRows);
// The sides run clockwise, which lets (side + 2) % 4 give the opposite one: east 1 becomes west 3,
// and west 3 becomes 5 % 4 = 1. They also index Room::openings.
constexpr int north = 0, east = 1, south = 2, west = 3;

class Random {
 public:
  // The seed must not be zero: shifting and xoring zero gives zero again, so every draw would be
  // the same.
  explicit Random(uint32_t seed) : state_(seed) {}
  uint32_t next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  // Needs n above zero, since it is the divisor. The remainder is taken unsigned, so the result
  // stays within 0 to n - 1 even when the top bit of the draw is set.
  int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }
  int between(int lo, int hi) { return lo + below(hi - lo + 1); }
  bool chance(int percent) { return below(100) < percent; }

 private:
  uint32_t state_;
};

enum class Biome { meadow, forest, desert, castle, village, house, lake, cave };
enum class Layout { hall, corridors, chambers, lake, pillars };

// Cells are columns for a north or south edge and rows for an east or west one.
struct Span {
  int from, to;  // cells along the edge, inclusive
};

struct Room {
  Biome biome = Biome::meadow;
  std::array<std::vector<Span>, 4> openings;  // north, east, south, west
};

// A wall uses only kind, and paintRoom works out its tile; a floor or an object uses only tile.
// Only floor counts as walkable in the reachability check.
struct Cell {
  enum class Type { floor, wall, object } type = Type::floor;
  Kind kind = Kind::hedge;
  int tile = floor::grass;
};

using Grid = std::array<std::array<Cell, roomColumns>, roomRows>;  // [row][col]

Kind borderKind(Biome b) {
  switch (b) {
    case Biome::desert:
    case Biome::cave:
      return Kind::rock;
    case Biome::castle:
      return Kind::stone;
    case Biome::village:
    case Biome::house:
      return Kind::brick;
    default:
      return Kind::hedge;
  }
}

// Only meadow, forest and lake draw from rng here, so the landscape of a room also affects how far
// the random stream advances.
int floorTile(Biome b, Random& rng) {
  switch (b) {
    case Biome::meadow:
      return rng.chance(12) ? floor::flowers : floor::grass;
    case Biome::forest:
      return rng.chance(20) ? floor::dirt : floor::grass;
    case Biome::lake:
      return rng.chance(8) ? floor::flowers : floor::grass;
    case Biome::desert:
      return floor::sand;
    case Biome::castle:
      return floor::flagstone;
    case Biome::village:
      return floor::cobbles;
    case Biome::house:
      return floor::planks;
    case Biome::cave:
      return floor::cave;
  }
  return floor::grass;
}

// Single objects that sit well on each landscape's floor.
std::vector<int> objectsFor(Biome b) {
  using namespace wall;
  // A tile listed twice is twice as likely: cactus has 2 chances in 6 in the desert. Each
  // landscape needs a non-empty list, because decorate draws an index below the list's size and a
  // size of zero would be a division by zero.
  switch (b) {
    case Biome::meadow:
      return {oak,  oak,      bush, bush,  stump,   boulder,
              sign, haystack, logs, grave, hayBale, fencePost};
    case Biome::forest:
      return {oak, pine, pine, bush, stump, logs};
    case Biome::lake:
      return {oak, bush, boulder, stump};
    case Biome::desert:
      return {cactus, cactus, palm, sandBoulder, deadTree, tent};
    case Biome::castle:
      return {pillar, statue, vase, weaponRack, cauldron, stairs};
    case Biome::village:
      return {well, lamp, lamp, fountain};
    case Biome::house:
      return {table, chair, barrel, crate, chest, cupboard, flowerPot, bench};
    case Biome::cave:
      return {stalagmite, stalagmite, crystal, mushrooms, darkRock, lava};
  }
  return {};
}

bool isOpen(const Cell& c) {
  return c.type == Cell::Type::floor;
}

// True when every floor cell of the room can be reached from every opening.
bool connected(const Grid& g) {
  // Floods from the first floor cell found and compares the number of cells reached with the
  // number of floor cells. Opening cells are floor themselves, so an opening that is cut off makes
  // the counts differ.
  int total = 0, startR = -1, startC = -1;
  for (int r = 0; r < roomRows; ++r)
    for (int c = 0; c < roomColumns; ++c)
      if (isOpen(g[r][c])) {
        ++total;
        if (startR < 0) startR = r, startC = c;
      }
  // A room without floor has no start cell, and startR would still be -1 as an index below.
  if (total == 0) return false;
  std::array<std::array<bool, roomColumns>, roomRows> seen{};
  std::vector<std::pair<int, int>> todo{{startR, startC}};
  seen[startR][startC] = true;
  int reached = 0;
  while (!todo.empty()) {
    auto [r, c] = todo.back();
    todo.pop_back();
    ++reached;
    const int nb[4][2] = {{r - 1, c}, {r + 1, c}, {r, c - 1}, {r, c + 1}};
    for (const auto& n : nb) {
      if (n[0] < 0 || n[1] < 0 || n[0] >= roomRows || n[1] >= roomColumns) continue;
      if (seen[n[0]][n[1]] || !isOpen(g[n[0]][n[1]])) continue;
      // Marked when pushed, not when popped, so that a cell with several reached neighbours is
      // queued and counted once.
      seen[n[0]][n[1]] = true;
      todo.push_back({n[0], n[1]});
    }
  }
  return reached == total;
}

// The cells of a room's openings, each with the cell just inside it.
std::vector<std::pair<int, int>> openingCells(const Room& room) {
  // A cell can appear twice: a north opening at column 1 and a west opening at row 1 both give (1,
  // 1) as their inside cell.
  std::vector<std::pair<int, int>> cells;  // (row, col)
  for (int side = 0; side < 4; ++side)
    for (const Span& s : room.openings[side])
      for (int i = s.from; i <= s.to; ++i) {
        if (side == north) cells.push_back({0, i}), cells.push_back({1, i});
        if (side == south) cells.push_back({roomRows - 1, i}), cells.push_back({roomRows - 2, i});
        if (side == west) cells.push_back({i, 0}), cells.push_back({i, 1});
        if (side == east)
          cells.push_back({i, roomColumns - 1}), cells.push_back({i, roomColumns - 2});
      }
  return cells;
}

Cell wallCell(Kind k) {
  return Cell{Cell::Type::wall, k, 0};
}
Cell objectCell(int tile) {
  return Cell{Cell::Type::object, Kind::hedge, tile};
}

// Builds the grid of one room. It keeps references to the room and the random stream, so both must
// outlive it.
class RoomBuilder {
 public:
  RoomBuilder(const Room& room, Random& rng) : room_(room), rng_(rng) {}

  // Each attempt starts from a fresh grid and is kept only if all its floor is connected. After
  // eight failures the room becomes a plain hall, whose open interior touches every opening.
  // Objects come last, as decorate relies on a connected grid to begin with.
  Grid build(Layout layout) {
    for (int attempt = 0; attempt < 8; ++attempt) {
      Grid g = base(layout == Layout::corridors);
      bool ok = true;
      switch (layout) {
        case Layout::hall:
          break;
        case Layout::corridors:
          carveCorridors(g);
          break;
        case Layout::chambers:
          ok = divide(g);
          break;
        case Layout::lake:
          ok = lake(g);
          break;
        case Layout::pillars:
          pillars(g);
          break;
      }
      if (ok && connected(g)) {
        decorate(g, layout);
        return g;
      }
    }
    Grid g = base(false);
    decorate(g, Layout::hall);
    return g;
  }

  // Keeps a cell and its neighbours free of objects (an actor's start).
  void keepClear(int r, int c) { clear_.push_back({r, c}); }

 private:
  Grid base(bool solid) {
    Grid g;
    const Kind k = borderKind(room_.biome);
    for (int r = 0; r < roomRows; ++r)
      for (int c = 0; c < roomColumns; ++c) {
        const bool border = r == 0 || c == 0 || r == roomRows - 1 || c == roomColumns - 1;
        g[r][c] = border || solid ? wallCell(k)
                                  : Cell{Cell::Type::floor, k, floorTile(room_.biome, rng_)};
      }
    // Done after the fill, so it cuts through the border just laid. This is where edge cells
    // become floor; carve refuses to touch them.
    for (auto [r, c] : openingCells(room_))
      g[r][c] = Cell{Cell::Type::floor, k, floorTile(room_.biome, rng_)};
    return g;
  }

  void carve(Grid& g, int r, int c) {
    // Edge cells are skipped, so wide paths may run past the interior without breaking the border.
    if (r < 1 || c < 1 || r > roomRows - 2 || c > roomColumns - 2) return;
    // A cell that is already floor keeps its tile and uses no draw.
    if (!isOpen(g[r][c]))
      g[r][c] = Cell{Cell::Type::floor, Kind::hedge, floorTile(room_.biome, rng_)};
  }

  void carvePath(Grid& g, int r0, int c0, int r1, int c1, int width) {
    // The path is an L: one axis is walked to its end, then the other. From (1, 5) to (4, 7),
    // horizontal first, it goes through (1, 6) and (1, 7), then down to (4, 7).
    const bool horizontalFirst = rng_.chance(50);
    int r = r0, c = c0;
    // A path of `width` cells: a square of that size at every step.
    auto mark = [&] {
      for (int i = 0; i < width; ++i)
        for (int j = 0; j < width; ++j) carve(g, r + i, c + j);
    };
    // Marks the start cell, since the loops below mark only after they have moved.
    mark();
    if (horizontalFirst) {
      while (c != c1) c += c1 > c ? 1 : -1, mark();
      while (r != r1) r += r1 > r ? 1 : -1, mark();
    } else {
      while (r != r1) r += r1 > r ? 1 : -1, mark();
      while (c != c1) c += c1 > c ? 1 : -1, mark();
    }
  }

  // Starts from a solid room and digs a path from each opening to one common hub, which is what
  // joins the openings to each other.
  void carveCorridors(Grid& g) {
    const int hubR = rng_.between(3, roomRows - 4), hubC = rng_.between(3, roomColumns - 4);
    const int width =
        room_.biome == Biome::cave || room_.biome == Biome::forest ? rng_.between(1, 2) : 1;
    for (int side = 0; side < 4; ++side)
      for (const Span& s : room_.openings[side]) {
        // Halves round down: a span from 4 to 5 starts its path at 4. The other inside cells of
        // the span are already open and lie next to this one.
        const int mid = (s.from + s.to) / 2;
        int r = 0, c = 0;
        if (side == north) r = 1, c = mid;
        if (side == south) r = roomRows - 2, c = mid;
        if (side == west) r = mid, c = 1;
        if (side == east) r = mid, c = roomColumns - 2;
        carvePath(g, r, c, hubR, hubC, width);
      }
    for (auto [r, c] : openingCells(room_)) carve(g, r, c);
    // A blind alley or two off the hub.
    for (int spur = rng_.below(3); spur > 0; --spur) {
      const int dir = rng_.below(4), length = rng_.between(2, 5);
      int r = hubR, c = hubC;
      for (int i = 0; i < length; ++i) {
        r += dir == 0 ? -1 : dir == 2 ? 1 : 0;
        c += dir == 1 ? 1 : dir == 3 ? -1 : 0;
        // Stops two cells short of the edge, so a spur does not run along the border or look like
        // a way out.
        if (r < 2 || c < 2 || r > roomRows - 3 || c > roomColumns - 3) break;
        carve(g, r, c);
      }
    }
  }

  bool divide(Grid& g) {
    const Kind k = borderKind(room_.biome);
    if (rng_.chance(50)) {
      // The limits fit a room of 11 rows by 13 columns: the gap is two cells wide and at most
      // covers rows 8 and 9, the last inside the border.
      const int col = rng_.between(4, 8), gap = rng_.between(2, 8);
      for (int r = 1; r < roomRows - 1; ++r)
        if (r != gap && r != gap + 1) g[r][col] = wallCell(k);
    } else {
      const int row = rng_.between(3, 7), gap = rng_.between(2, 9);
      for (int c = 1; c < roomColumns - 1; ++c)
        if (c != gap && c != gap + 1) g[row][c] = wallCell(k);
    }
    // The partition may have covered the inside cell of an opening. With a north opening and the
    // partition both at column 5, cell (1, 5) becomes floor again here.
    for (auto [r, c] : openingCells(room_)) carve(g, r, c);
    return true;
  }

  bool lake(Grid& g) {
    const double cr = rng_.between(4, 6), cc = rng_.between(5, 7);
    // The extra 0.4 rounds off the ellipse. With cr = 5 and rr = 2.4, row 3 gives (2 / 2.4)² =
    // 0.69 and is water in the centre column, while row 2 gives 1.56 and stays dry.
    const double rr = rng_.between(2, 3) + 0.4, rc = rng_.between(3, 4) + 0.4;
    for (int r = 1; r < roomRows - 1; ++r)
      for (int c = 1; c < roomColumns - 1; ++c) {
        const double dr = (r - cr) / rr, dc = (c - cc) / rc;
        if (dr * dr + dc * dc <= 1) g[r][c] = wallCell(Kind::water);
      }
    // A large lake can reach the cells beside the border, so the openings are cut free again. If
    // the water still splits the floor, build tries another one.
    for (auto [r, c] : openingCells(room_)) carve(g, r, c);
    // A lily pad or a stone here and there on the water, well inside it.
    for (int r = 2; r < roomRows - 2; ++r)
      for (int c = 2; c < roomColumns - 2; ++c)
        if (g[r][c].type == Cell::Type::wall && g[r][c].kind == Kind::water && rng_.chance(10))
          g[r][c] = objectCell(rng_.chance(60) ? wall::lilies : wall::waterRock);
    return true;
  }

  void pillars(Grid& g) {
    // In a room of 11 by 13 the candidates are rows 2, 5 and 8 and columns 2, 5 and 8, which
    // leaves two cells between pillars.
    for (int r = 2; r < roomRows - 2; r += 3)
      for (int c = 2; c < roomColumns - 2; c += 3)
        if (isOpen(g[r][c]) && !nearOpening(r, c)) g[r][c] = objectCell(wall::pillar);
  }

  bool nearOpening(int r, int c) const {
    // Two measures are used. Around an opening's cells only the four direct neighbours count, so
    // an object may stand diagonally; around a cell given to keepClear the whole 3 by 3 square
    // counts.
    for (auto [orow, ocol] : openingCells(room_))
      if (std::abs(orow - r) + std::abs(ocol - c) <= 1) return true;
    for (auto [orow, ocol] : clear_)
      if (std::abs(orow - r) <= 1 && std::abs(ocol - c) <= 1) return true;
    return false;
  }

  // Scatters objects where they keep every floor cell reachable; brick rooms get a lit or
  // windowed wall above a floor.
  void decorate(Grid& g, Layout layout) {
    const std::vector<int> objects = objectsFor(room_.biome);
    const int tries = layout == Layout::corridors ? 3 : room_.biome == Biome::house ? 14 : 9;
    for (int i = 0; i < tries; ++i) {
      const int r = rng_.between(1, roomRows - 2), c = rng_.between(1, roomColumns - 2);
      if (!isOpen(g[r][c]) || nearOpening(r, c)) continue;
      int tile = objects[static_cast<std::size_t>(rng_.below(static_cast<int>(objects.size())))];
      std::vector<std::pair<int, int>> cells{{r, c}};
      std::vector<int> tiles{tile};
      // The bed needs the row below it inside the border. When it would not fit, the single object
      // drawn above is used instead.
      if (room_.biome == Biome::house && rng_.chance(20) && r + 1 < roomRows - 1) {
        cells = {{r, c}, {r + 1, c}}, tiles = {wall::bedHead, wall::bedFoot};
      } else if ((room_.biome == Biome::meadow || room_.biome == Biome::forest) &&
                 rng_.chance(15) && r + 1 < roomRows - 1 && c + 1 < roomColumns - 1) {
        // (r, c) is the top left cell, and the four consecutive tiles are laid out left to right,
        // then top to bottom.
        cells = {{r, c}, {r, c + 1}, {r + 1, c}, {r + 1, c + 1}};
        tiles = {wall::bigTree, wall::bigTree + 1, wall::bigTree + 2, wall::bigTree + 3};
      }
      // The copy takes the change first, so a rejected object leaves g as it was.
      Grid trial = g;
      bool fits = true;
      for (std::size_t k = 0; k < cells.size(); ++k) {
        auto [cr, cc] = cells[k];
        if (!isOpen(trial[cr][cc]) || nearOpening(cr, cc)) fits = false;
        trial[cr][cc] = objectCell(tiles[k]);
      }
      // Checked against the grid with all earlier objects in place, since two objects that are
      // harmless alone can block a passage together.
      if (fits && connected(trial)) g = trial;
    }
    // Only village and house rooms have a brick border, so the others end here.
    if (borderKind(room_.biome) != Kind::brick) return;
    for (int c = 1; c < roomColumns - 1; ++c) {
      // Openings are floor and are passed over by the first test. The replaced cells were walls,
      // so reachability does not change.
      if (g[0][c].type != Cell::Type::wall || !isOpen(g[1][c]) || !rng_.chance(30)) continue;
      // Entries are equally likely, so repeats act as weights: a window has 2 chances in 5, and a
      // torch has 1 in a house but 2 in a village.
      const int choices[] = {wall::torch, wall::window, wall::window,
                             room_.biome == Biome::house ? wall::bookshelf : wall::door,
                             room_.biome == Biome::house ? wall::fireplace : wall::torch};
      g[0][c] = objectCell(choices[rng_.below(5)]);
    }
  }

  const Room& room_;
  Random& rng_;
  // Must be filled before build. Only pillars and decorate look at it, through nearOpening;
  // partitions, water and corridor walls ignore it.
  std::vector<std::pair<int, int>> clear_;
};

// The start room: a hedged garden where the old wizard walks the path around a pond, which
// holds him while every cycle of his walk drifts him right and down; the hero starts in the
// meadow strip on the left. '.' grass, 'f' flowers, ',' dirt, 'H' hedge, 'W' water.
constexpr const char* startRoom[roomRows] = {
    "HHHHHHHHHHHHH", "H.f.HHHHHHHHH", "H...H,,,,,,,H", "H.f.HH,,WWW,H",
    "....HH,WWWW,H", "....HH,WWWW,H", "H.f.HH,WWWW,H", "H...HH,,,,,,,",
    "H...HHHHHHHHH", "H............", "HH...HHHHHHHH",
};

// Uses no random draws, so redrawing the garden leaves the other rooms as they are. Floor at its
// edges has to agree with fixStartRoomOpenings.
Grid startRoomGrid() {
  Grid g;
  for (int r = 0; r < roomRows; ++r)
    for (int c = 0; c < roomColumns; ++c) {
      switch (startRoom[r][c]) {
        case 'H':
          g[r][c] = wallCell(Kind::hedge);
          break;
        case 'W':
          g[r][c] = wallCell(Kind::water);
          break;
        case 'f':
          g[r][c] = Cell{Cell::Type::floor, Kind::hedge, floor::flowers};
          break;
        case ',':
          g[r][c] = Cell{Cell::Type::floor, Kind::hedge, floor::dirt};
          break;
        default:
          g[r][c] = Cell{Cell::Type::floor, Kind::hedge, floor::grass};
          break;
      }
    }
  return g;
}

// Openings the start room's garden needs: west rows 4-5, east rows 7 (the pond path) and 9,
// south columns 2-4.
void fixStartRoomOpenings(std::vector<Room>& rooms, int start) {
  // Writes both sides of every passage, because each room is built from its own openings alone.
  // The start room must have neighbours to the west, east and south, as their indices are not
  // checked.
  auto& s = rooms[static_cast<std::size_t>(start)];
  // Drops the randomly placed openings, which would not line up with the drawn garden.
  s.openings = {};
  s.openings[west] = {{4, 5}};
  s.openings[east] = {{7, 7}, {9, 9}};
  s.openings[south] = {{2, 4}};
  rooms[static_cast<std::size_t>(start - 1)].openings[east] = {{4, 5}};
  rooms[static_cast<std::size_t>(start + 1)].openings[west] = {{7, 7}, {9, 9}};
  rooms[static_cast<std::size_t>(start + roomsAcross)].openings[north] = {{2, 4}};
}

std::vector<Room> planRooms(Random& rng) {
  std::vector<Room> rooms(roomsAcross * roomsDown);
  // Landscapes: the nearest of a few scattered centres decides a room's landscape.
  struct Centre {
    int x, y;
    Biome biome;
  };
  const Biome kinds[] = {Biome::forest, Biome::desert, Biome::castle,  Biome::village,
                         Biome::lake,   Biome::cave,   Biome::meadow,  Biome::forest,
                         Biome::desert, Biome::castle, Biome::village, Biome::cave,
                         Biome::lake,   Biome::meadow, Biome::forest,  Biome::cave};
  // The fixed first centre keeps a meadow near the start room.
  std::vector<Centre> centres{{1, 1, Biome::meadow}};
  for (Biome b : kinds) centres.push_back({rng.below(roomsAcross), rng.below(roomsDown), b});
  for (int y = 0; y < roomsDown; ++y)
    for (int x = 0; x < roomsAcross; ++x) {
      int best = 0, bestD = 1 << 30;
      for (std::size_t i = 0; i < centres.size(); ++i) {
        const int d =
            (centres[i].x - x) * (centres[i].x - x) + (centres[i].y - y) * (centres[i].y - y);
        // The strict comparison gives ties to the earlier centre: a room at (3, 1) is 4 away from
        // both (1, 1) and (3, 3), and stays with (1, 1).
        if (d < bestD) bestD = d, best = static_cast<int>(i);
      }
      Biome b = centres[static_cast<std::size_t>(best)].biome;
      // Rolled per room, so houses are scattered among the village rooms.
      if (b == Biome::village && rng.chance(35)) b = Biome::house;
      rooms[static_cast<std::size_t>(y * roomsAcross + x)].biome = b;
    }
  rooms[0].biome = rooms[1].biome = Biome::meadow;

  // Passages: a spanning tree grown from the start room, then a few loops.
  std::vector<std::array<bool, 4>> link(rooms.size(), {false, false, false, false});
  std::vector<bool> visited(rooms.size(), false);
  std::vector<int> stack{1};
  visited[1] = true;
  auto neighbour = [](int i, int side) {
    const int x = i % roomsAcross, y = i / roomsAcross;
    const int nx = x + (side == east) - (side == west), ny = y + (side == south) - (side == north);
    // Gives -1 beyond the map, which callers must test before using it as an index.
    return nx < 0 || ny < 0 || nx >= roomsAcross || ny >= roomsDown ? -1 : ny * roomsAcross + nx;
  };
  auto connect = [&](int i, int side) {
    const int n = neighbour(i, side);
    if (n < 0) return;
    link[static_cast<std::size_t>(i)][static_cast<std::size_t>(side)] = true;
    link[static_cast<std::size_t>(n)][static_cast<std::size_t>((side + 2) % 4)] = true;
  };
  while (!stack.empty()) {
    // The room is only looked at, not removed, so the walk can come back and branch off to its
    // other neighbours. It is popped once none is unvisited; every room is visited by then, as the
    // rooms form a full grid.
    const int i = stack.back();
    std::vector<int> sides;
    for (int side = 0; side < 4; ++side) {
      const int n = neighbour(i, side);
      if (n >= 0 && !visited[static_cast<std::size_t>(n)]) sides.push_back(side);
    }
    if (sides.empty()) {
      stack.pop_back();
      continue;
    }
    const int side = sides[static_cast<std::size_t>(rng.below(static_cast<int>(sides.size())))];
    connect(i, side);
    const int n = neighbour(i, side);
    visited[static_cast<std::size_t>(n)] = true;
    stack.push_back(n);
  }
  // Seventy tries, not seventy loops: a side facing off the map or one already linked adds
  // nothing.
  for (int loops = 0; loops < 70; ++loops) {
    const int i = rng.below(static_cast<int>(rooms.size())), side = rng.below(4);
    if (neighbour(i, side) >= 0) connect(i, side);
  }
  // These are the three passages that fixStartRoomOpenings later puts in fixed places.
  connect(1, west), connect(1, east), connect(1, south);

  for (int i = 0; i < static_cast<int>(rooms.size()); ++i)
    for (int side : {east, south}) {
      if (!link[static_cast<std::size_t>(i)][static_cast<std::size_t>(side)]) continue;
      const int n = neighbour(i, side);
      const Biome a = rooms[static_cast<std::size_t>(i)].biome,
                  b = rooms[static_cast<std::size_t>(n)].biome;
      const bool narrow =
          a == Biome::house || b == Biome::house || a == Biome::castle || b == Biome::castle;
      const int width = narrow ? 1 : rng.between(1, 3);
      // Spans stay off the corners. For an east side of 11 rows last is 9, so a span of width 3
      // starts at 1 to 7 and ends at 9 at most.
      const int last = side == east ? roomRows - 2 : roomColumns - 2;
      const int from = rng.between(1, last - width + 1);
      const Span s{from, from + width - 1};
      rooms[static_cast<std::size_t>(i)].openings[static_cast<std::size_t>(side)] = {s};
      rooms[static_cast<std::size_t>(n)].openings[static_cast<std::size_t>((side + 2) % 4)] = {s};
    }
  // Has to follow the loop, which would otherwise overwrite these openings.
  fixStartRoomOpenings(rooms, 1);
  return rooms;
}

Layout chooseLayout(Biome b, Random& rng) {
  // One roll is compared with running totals. A castle has 40% pillars, 35% corridors and 25%
  // chambers; a roll of 65 fails the first test, passes the second and gives corridors.
  const int roll = rng.below(100);
  switch (b) {
    case Biome::forest:
      return roll < 60 ? Layout::corridors : roll < 80 ? Layout::chambers : Layout::hall;
    case Biome::cave:
      return roll < 70 ? Layout::corridors : Layout::hall;
    case Biome::castle:
      return roll < 40 ? Layout::pillars : roll < 75 ? Layout::corridors : Layout::chambers;
    case Biome::lake:
      return roll < 80 ? Layout::lake : Layout::hall;
    case Biome::house:
      return roll < 40 ? Layout::chambers : Layout::hall;
    case Biome::desert:
      return roll < 25 ? Layout::corridors : roll < 45 ? Layout::chambers : Layout::hall;
    default:
      return roll < 25 ? Layout::chambers : roll < 40 ? Layout::corridors : Layout::hall;
  }
}

// Tile numbers of a room: walls of a kind take the variant that shows their open sides. Cells
// beyond the room count as the same kind, so no edge is drawn along the screen's border.
void paintRoom(const Grid& g, std::vector<uint8_t>& map, int roomCol, int roomRow) {
  // roomCol and roomRow are the room's top left cell in map cells, not room numbers.
  for (int r = 0; r < roomRows; ++r)
    for (int c = 0; c < roomColumns; ++c) {
      const Cell& cell = g[r][c];
      int tile = cell.tile;
      if (cell.type == Cell::Type::wall) {
        auto same = [&](int rr, int cc) {
          if (rr < 0 || cc < 0 || rr >= roomRows || cc >= roomColumns) return true;
          // Both type and kind must match, so water next to hedge shows an edge, and so does water
          // next to a lily pad, which is an object.
          return g[rr][cc].type == Cell::Type::wall && g[rr][cc].kind == cell.kind;
        };
        int open = 0;
        if (!same(r - 1, c)) open |= open_n;
        if (!same(r, c + 1)) open |= open_e;
        if (!same(r + 1, c)) open |= open_s;
        if (!same(r, c - 1)) open |= open_w;
        // Relies on each kind's variants following its first tile in the order of the open-side
        // flags. A wall with floor to its right and below adds open_e and open_s.
        tile = kindFirst(cell.kind) + open;
      }
      // The map is stored row by row. In room 1, which begins at column 13, cell (2, 3) lands at 2
      // * mapColumns + 16.
      map[static_cast<std::size_t>(roomRow + r) * mapColumns + roomCol + c] =
          static_cast<uint8_t>(tile);
    }
}

}  // namespace

std::vector<uint8_t> generateWorld() {
  // The fixed seed makes every run produce the same map.
  Random rng(20240611u);
  const std::vector<Room> rooms = planRooms(rng);
  std::vector<uint8_t> map(static_cast<std::size_t>(mapColumns) * mapRows, 0);
  for (int i = 0; i < static_cast<int>(rooms.size()); ++i) {
    const int x = i % roomsAcross, y = i / roomsAcross;
    Grid g;
    if (i == 1) {
      g = startRoomGrid();
    } else {
      RoomBuilder builder(rooms[static_cast<std::size_t>(i)], rng);
      // Drawn for room 0 as well, although its result is replaced just below.
      Layout layout = chooseLayout(rooms[static_cast<std::size_t>(i)].biome, rng);
      if (i == 0) {
        // The wall follower starts in cell (1, 1) with the map's edge on his left.
        layout = Layout::hall;
        // Together the two squares cover rows and columns 1 to 3, so the nearest object in row 1
        // can stand at column 4. The hall layout matters too, since it adds no inner walls.
        builder.keepClear(1, 1);
        builder.keepClear(2, 2);
      }
      g = builder.build(layout);
    }
    paintRoom(g, map, x * roomColumns, y * roomRows);
  }
  return map;
}

}  // namespace art
