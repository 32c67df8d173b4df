// Map validation: tile numbers, the outer wall, matching openings, reachability, actor starts.
#include "lib/world_check.h"

#include <map>
#include <span>

#include "actors/actor.h"
#include "actors/start_table.h"
#include "graphics/level.h"

namespace assets {
namespace {

using graphics::mapColumns;
using graphics::mapRows;
using graphics::roomColumns;
using graphics::roomRows;

std::string room(int col, int row) {
  const int rc = col / roomColumns * roomColumns, rr = row / roomRows * roomRows;
  return "room (" + std::to_string(rc) + ", " + std::to_string(rr) + ")";
}

std::string cell(int col, int row) {
  return "cell (" + std::to_string(col) + ", " + std::to_string(row) + ") in " + room(col, row) +
         " at (" + std::to_string(col % roomColumns) + ", " + std::to_string(row % roomRows) + ")";
}

// Collects faults, keeping at most `perKind` of each kind so a wholly wrong map stays readable.
class Report {
 public:
  void add(const std::string& kind, std::string text) {
    if (++counts_[kind] <= perKind) faults_.push_back(std::move(text));
  }
  std::vector<std::string> finish() {
    for (const auto& [kind, count] : counts_)
      if (count > perKind)
        faults_.push_back("... and " + std::to_string(count - perKind) + " more: " + kind);
    return std::move(faults_);
  }

 private:
  static constexpr int perKind = 20;
  std::vector<std::string> faults_;
  std::map<std::string, int> counts_;
};

}  // namespace

std::vector<std::string> checkWorld(const std::vector<uint32_t>& tiles, int width, int height) {
  Report report;
  if (width != mapColumns || height != mapRows ||
      tiles.size() != static_cast<std::size_t>(mapColumns) * mapRows) {
    report.add("size", "the map is " + std::to_string(width) + " x " + std::to_string(height) +
                           " cells, needs 260 x 220");
    return report.finish();
  }
  auto at = [&](int c, int r) { return tiles[static_cast<std::size_t>(r) * mapColumns + c]; };

  for (int r = 0; r < mapRows; ++r)
    for (int c = 0; c < mapColumns; ++c) {
      const uint32_t t = at(c, r);
      if (t < 1 || t > graphics::tileCount)
        report.add("tile numbers outside 1 to 143",
                   cell(c, r) + ": tile number " + std::to_string(t) + " is outside 1 to 143");
      const bool edge = c == 0 || r == 0 || c == mapColumns - 1 || r == mapRows - 1;
      if (edge && !isWall(t))
        report.add(
            "map-edge cells that are not walls",
            cell(c, r) + ": on the map's edge but not a wall (tile " + std::to_string(t) + ")");
    }

  // An actor crossing a room edge keeps its row (or column): the cells on both sides must
  // agree, or it lands in a wall, or walks out of a room through what looks like a wall.
  for (int r = 0; r < mapRows; ++r)
    for (int c = roomColumns; c < mapColumns; c += roomColumns)
      if (isWall(at(c - 1, r)) != isWall(at(c, r)))
        report.add("openings that do not match",
                   "row " + std::to_string(r) + " across the edge between " + room(c - 1, r) +
                       " and " + room(c, r) + ": cell (" + std::to_string(c - 1) + ", " +
                       std::to_string(r) + ") is " + (isWall(at(c - 1, r)) ? "wall" : "floor") +
                       " but cell (" + std::to_string(c) + ", " + std::to_string(r) + ") is " +
                       (isWall(at(c, r)) ? "wall" : "floor"));
  for (int r = roomRows; r < mapRows; r += roomRows)
    for (int c = 0; c < mapColumns; ++c)
      if (isWall(at(c, r - 1)) != isWall(at(c, r)))
        report.add("openings that do not match",
                   "column " + std::to_string(c) + " across the edge between " + room(c, r - 1) +
                       " and " + room(c, r) + ": cell (" + std::to_string(c) + ", " +
                       std::to_string(r - 1) + ") is " + (isWall(at(c, r - 1)) ? "wall" : "floor") +
                       " but cell (" + std::to_string(c) + ", " + std::to_string(r) + ") is " +
                       (isWall(at(c, r)) ? "wall" : "floor"));

  // The cells a start box collides with. The boomerang's start (index 4) is no place: it is
  // neither drawn nor moved before a throw puts it on the hero.
  for (const actors::ActorStart& a : std::span(actors::actorStarts).first(3)) {
    const actors::ProbeCells cells = actors::probeCells(a.x, a.y);
    bool blocked = false;
    for (int row : {cells.rowTop, cells.rowBottom})
      for (int col : {cells.colLeft, cells.colRight})
        if (isWall(at(a.roomCol + col, a.roomRow + row))) blocked = true;
    if (blocked)
      report.add("actors starting on a wall",
                 std::string(a.who) + " starts at (" + std::to_string(a.x) + ", " +
                     std::to_string(a.y) + ") in " + room(a.roomCol, a.roomRow) + " on a wall");
  }

  // On foot an actor goes from a floor cell to each of its four neighbours that is floor; a
  // room edge is crossed the same way, so a flood over the whole map finds what is reachable.
  const actors::ActorStart& hero = actors::actorStarts[0];
  const actors::ProbeCells heroCells = actors::probeCells(hero.x, hero.y);
  const int startCol = hero.roomCol + heroCells.colLeft;
  const int startRow = hero.roomRow + heroCells.rowTop;
  std::vector<bool> reached(tiles.size(), false);
  if (!isWall(at(startCol, startRow))) {
    std::vector<int> todo{startRow * mapColumns + startCol};
    reached[static_cast<std::size_t>(todo.back())] = true;
    while (!todo.empty()) {
      const int i = todo.back();
      todo.pop_back();
      const int c = i % mapColumns, r = i / mapColumns;
      const int next[4][2] = {{c - 1, r}, {c + 1, r}, {c, r - 1}, {c, r + 1}};
      for (const auto& n : next) {
        if (n[0] < 0 || n[1] < 0 || n[0] >= mapColumns || n[1] >= mapRows) continue;
        const int j = n[1] * mapColumns + n[0];
        if (reached[static_cast<std::size_t>(j)] || isWall(tiles[static_cast<std::size_t>(j)]))
          continue;
        reached[static_cast<std::size_t>(j)] = true;
        todo.push_back(j);
      }
    }
  }
  for (int rr = 0; rr < mapRows; rr += roomRows)
    for (int rc = 0; rc < mapColumns; rc += roomColumns) {
      bool any = false;
      for (int r = rr; r < rr + roomRows && !any; ++r)
        for (int c = rc; c < rc + roomColumns && !any; ++c)
          any = reached[static_cast<std::size_t>(r) * mapColumns + c];
      if (!any)
        report.add("rooms that cannot be reached",
                   room(rc, rr) + ": cannot be reached on foot from the hero's start in " +
                       room(hero.roomCol, hero.roomRow));
    }
  return report.finish();
}

std::vector<std::string> checkLevel(const LevelData& level) {
  std::vector<uint32_t> tiles(level.map.begin(), level.map.end());
  std::vector<std::string> faults = checkWorld(tiles, mapColumns, mapRows);
  int bad = 0;
  for (int i = 0; i < paletteBytes; ++i)
    if (level.palette[static_cast<std::size_t>(i)] > 63 && ++bad <= 5)
      faults.push_back("palette entry " + std::to_string(i / 3) + ": value " +
                       std::to_string(level.palette[static_cast<std::size_t>(i)]) +
                       " is over 63, the largest DAC value");
  if (bad > 5)
    faults.push_back("... and " + std::to_string(bad - 5) + " more palette values over 63");
  return faults;
}

}  // namespace assets
