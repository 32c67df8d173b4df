// Map validation: tile numbers, the outer wall, matching openings, reachability, actor starts.
#include "authoring/world_check.h"

#include <algorithm>
#include <span>
#include <string>

#include "actors/actor.h"
#include "actors/start_table.h"
#include "authoring/actor_check.h"
#include "graphics/level.h"

namespace authoring {
namespace {

using graphics::mapColumns;
using graphics::mapRows;
using graphics::roomColumns;
using graphics::roomRows;

// "cell (14, 3), (1, 3) in room (1, 0) at cell (13, 0)": on the map, then in its room.
std::string cell(int col, int row) {
  return "cell (" + std::to_string(col) + ", " + std::to_string(row) + "), (" +
         std::to_string(col % roomColumns) + ", " + std::to_string(row % roomRows) + ") in " +
         roomName(col, row);
}

std::string wallOrFloor(uint32_t tile) {
  return isWall(tile) ? "wall" : "floor";
}

}  // namespace

std::string cellPair(int col, int row) {
  std::string s = "(";
  s += std::to_string(col);
  s += ", ";
  s += std::to_string(row);
  s += ")";
  return s;
}

// Takes any cell of the room, not just its corner: the division drops the remainder, and
// multiplying back gives the room's top left cell. Cell (30, 25) is in room (2, 2), which starts
// at cell (26, 22). Column and row must not be negative, as -1 would divide to room 0.
std::string roomName(int col, int row) {
  const int c = col / roomColumns, r = row / roomRows;
  return "room (" + std::to_string(c) + ", " + std::to_string(r) + ") at cell (" +
         std::to_string(c * roomColumns) + ", " + std::to_string(r * roomRows) + ")";
}

// The hint belongs to the kind, not to one fault, so print gives it once after the faults of that
// kind. The switch has no default label, so a compiler can warn when a new kind has no case here;
// the empty text at the end serves a value outside the enumeration.
const char* faultHint(FaultKind kind) {
  switch (kind) {
    case FaultKind::mapSize:
      return "resize the map to 260 x 220 cells (20 x 20 rooms of 13 x 11)";
    case FaultKind::tileOutOfRange:
      return "give each of these cells a tile of the 143-tile set; an empty cell (0) is not "
             "allowed";
    case FaultKind::everyTileOutOfRange:
      return "draw the map with the 143-tile tileset, whose GIDs are the tile numbers "
             "(firstgid 1); a level file whose map holds none is not a level file";
    case FaultKind::wrongFirstGid:
      return "set firstgid on the map's <tileset> to the one named: 1 when the GIDs are the "
             "tile numbers, as unpack-level and Tiled with a single tileset write them";
    case FaultKind::edgeNotWall:
      return "use a wall tile, 10 to 143, for every cell of the map's outermost rows and "
             "columns";
    case FaultKind::unmatchedOpening:
      return "make the cells on both sides of a room edge agree: floor (1 to 9) on both opens "
             "the way, walls (10 to 143) on both close it";
    case FaultKind::actorOnWall:
      return "put floor (tiles 1 to 9) under the actor's start box";
    // The ranges are the map's size in 16-pixel cells: 260 x 16 = 4160 and 220 x 16 = 3520, less
    // one as they count from 0.
    case FaultKind::actorOutsideMap:
      return "move the actor's point onto the map: a cell of the 260 x 220 map, 0 to 4159 "
             "across and 0 to 3519 down in pixels";
    case FaultKind::unreachableRoom:
      return "open a way into the room: floor cells facing each other across an edge it "
             "shares with a reachable room";
    case FaultKind::paletteValue:
      return "DAC values run 0 to 63: divide 8-bit colour values by 4";
    case FaultKind::tileColours:
      return "repaint the tiles in the palette's colours, or pack with --nearest";
    case FaultKind::tileset:
      return "fix the tileset the map names, or give the tile sheet to pack-level";
    case FaultKind::palette:
      return "name a palette file as unpack-level writes it (\"tarnbel-palette 1\", then 256 "
             "lines of R G B, 0 to 63)";
    case FaultKind::damagedSprites:
      return "pack the library again from its sheet with tarnbel-assets pack-sprites";
    case FaultKind::actorLayer:
      return "make each actor a point object of the map's \"actors\" object layer, with the "
             "properties type, sprites, speech, colour and script (see the README's \"Make your "
             "own world\")";
    case FaultKind::actorLayerName:
      return "rename the layer \"actors\", as written, case and all: only the layer of that "
             "name holds a world's actors (meanwhile its objects are checked as the actors)";
    case FaultKind::actorType: {
      // Static because the caller gets a bare pointer into it: a plain local string would be gone
      // on return. It is built on the first call that asks for this kind and kept from then on.
      static const std::string choices =
          "give the actor the property type: " + actorKindChoices(" or ");
      return choices.c_str();
    }
    case FaultKind::actorProperty:
      return "give the property a value the actor can take: sprites and colour are whole "
             "numbers in the range named, a name or a script holds at most 255 characters";
    case FaultKind::actorRoles:
      return "a world has one PlayerActor (the hero), at most one Boomerang and at most 64 "
             "actors in all, the boomerang among them";
    case FaultKind::actorScript:
      return "numbers run 1 to 255 and take a companion character (- for a plain pause, or a "
             "walk letter u d l r); a text is closed by a second double quote";
    case FaultKind::actorsShareCell:
      return "move one of them: every actor starts in a cell of its own";
    case FaultKind::spriteBlock:
      return "give the actor a sprites block the library holds: 12 sprites from the number "
             "given (3 frames facing down, left, up and right)";
    case FaultKind::labelWidth:
      return "shorten the text: a label is at most 208 pixels wide, the width of a room";
    case FaultKind::actorRoute:
      return "open the way (floor, tiles 1 to 9, on the cells named), or change the script's "
             "walk";
    case FaultKind::song:
      return "fix the song file at the place named; tarnbel-assets song --help describes the "
             "notation";
    case FaultKind::songFile:
      return "name in the map's song property a song file that can be read, relative to the "
             "map (folders written with /, as Tiled writes them)";
    case FaultKind::eventNotation:
      return "write the event as docs/world-file.md describes its notation, with the names the "
             "map's flags and counters properties and the actors' names give";
    case FaultKind::eventActor:
      return "name an actor of the actors layer by its name (letters, digits, - and _), or self; "
             "say takes the hero too, hide, show and script every actor but the hero";
    case FaultKind::eventSong:
      return "name a song of the map's songs property (NAME=FILE), or world for the map's own "
             "song";
    case FaultKind::eventCell:
      return "give the action a cell of the 260 x 220 map, column 0 to 259 and row 0 to 219, and "
             "cell a tile of the set, 1 to 143";
    case FaultKind::stateNeverChanged:
      return "change it in an event's actions (set or clear a flag, add to or take from a "
             "counter), or leave out the test: what no action changes is the same in every game";
    case FaultKind::closingText:
      return "shorten the closing text: at most 20 lines (apart by |), each at most 320 pixels "
             "wide, the screen's";
    case FaultKind::unfinishable:
      return "make the goal named last reachable: open the way to it, set the flag it needs "
             "where the hero can get, or show the actor before it is needed";
    case FaultKind::worldFile:
      return "pack the world file again from its sources with tarnbel-assets pack-world";
    case FaultKind::notThisKindOfFile:
      return "check tells a file's kind by its name: give it a world map (.tmx), a level file "
             "(EDITOR.DAT), a sprite library (SPRITELIB.DAT), a world file (WORLD.DAT) or a song "
             "(.song)";
    case FaultKind::levelFileSize:
      return "a level file is exactly 94576 bytes: pack it again with tarnbel-assets pack-level";
  }
  return "";
}

// Parts the faults of a level (its map, tiles, palette and file) from those of actors, songs,
// events and the world file. Each kind is listed with its answer and not left to a default, so a
// new kind needs a decision here.
bool isLevelFault(FaultKind kind, bool ownActors) {
  switch (kind) {
    case FaultKind::mapSize:
    case FaultKind::tileOutOfRange:
    case FaultKind::everyTileOutOfRange:
    case FaultKind::wrongFirstGid:
    case FaultKind::edgeNotWall:
    case FaultKind::unmatchedOpening:
    case FaultKind::unreachableRoom:
    case FaultKind::paletteValue:
    case FaultKind::tileColours:
    case FaultKind::tileset:
    case FaultKind::palette:
    case FaultKind::levelFileSize:
    case FaultKind::notThisKindOfFile:
      return true;
    // The one kind whose answer depends on the caller: a start on a wall counts against the level
    // only when the world does not bring actors of its own.
    case FaultKind::actorOnWall:
      return !ownActors;
    case FaultKind::actorOutsideMap:
    case FaultKind::damagedSprites:
    case FaultKind::actorLayer:
    case FaultKind::actorLayerName:
    case FaultKind::actorType:
    case FaultKind::actorProperty:
    case FaultKind::actorRoles:
    case FaultKind::actorScript:
    case FaultKind::actorsShareCell:
    case FaultKind::spriteBlock:
    case FaultKind::labelWidth:
    case FaultKind::actorRoute:
    case FaultKind::song:
    case FaultKind::songFile:
    case FaultKind::eventNotation:
    case FaultKind::eventActor:
    case FaultKind::eventSong:
    case FaultKind::eventCell:
    case FaultKind::stateNeverChanged:
    case FaultKind::closingText:
    case FaultKind::unfinishable:
    case FaultKind::worldFile:
      return false;
  }
  return false;
}

// Goes through add, so that counts sum and the limit on kept texts holds for both reports
// together. Faults whose text `other` did not keep are added with an empty one; it is never shown,
// because `other` drops texts only past shownPerKind, and by then the count here is past it as
// well. With a limit of 3 and five faults, three texts go in, then two empty ones that are only
// counted.
void CheckReport::merge(const CheckReport& other) {
  for (const Kind& k : other.kinds_)
    for (std::size_t i = 0; i < static_cast<std::size_t>(k.count); ++i)
      add(k.kind, i < k.shown.size() ? k.shown[i] : "");
  warnings_.insert(warnings_.end(), other.warnings_.begin(), other.warnings_.end());
}

// Kinds stand in the order of their first fault, and print and texts follow that order.
void CheckReport::add(FaultKind kind, std::string text) {
  auto it =
      std::find_if(kinds_.begin(), kinds_.end(), [&](const Kind& k) { return k.kind == kind; });
  if (it == kinds_.end()) it = kinds_.insert(kinds_.end(), Kind{kind, {}, 0});
  // Every fault is counted, but a text past shownPerKind is dropped; the gap between count and
  // shown is what print reports as hidden.
  if (++it->count <= shownPerKind) it->shown.push_back(std::move(text));
}

// Counts the faults whose texts were dropped as well. Warnings are left out, so a report with
// warnings alone gives 0.
int CheckReport::faultCount() const {
  int n = 0;
  for (const Kind& k : kinds_) n += k.count;
  return n;
}

// Grouped by kind and without the dropped texts, so the list can be shorter than faultCount.
std::vector<std::string> CheckReport::texts() const {
  std::vector<std::string> out;
  for (const Kind& k : kinds_) out.insert(out.end(), k.shown.begin(), k.shown.end());
  return out;
}

void CheckReport::print(const std::string& file, std::ostream& err) const {
  for (const Kind& k : kinds_) {
    for (const std::string& text : k.shown) err << file << ": " << text << "\n";
    const int hidden = k.count - static_cast<int>(k.shown.size());
    if (hidden > 0)
      err << file << ": ... and " << hidden << " more of the same kind (" << k.count
          << " in all)\n";
    err << file << ": hint: " << faultHint(k.kind) << "\n";
  }
  for (const std::string& w : warnings_) err << file << ": warning: " << w << "\n";
}

std::vector<ActorPlace> builtinActorPlaces() {
  // The boomerang's start (index 4) is no place: it is neither drawn nor moved before a throw
  // puts it on the hero.
  std::vector<ActorPlace> places;
  // The order matters: checkWorld takes the first place as the hero's start, from which it floods
  // the map. first(3) needs a table of at least three starts.
  for (const actors::ActorStart& a : std::span(actors::actorStarts).first(3))
    places.push_back({a.name, a.roomCol, a.roomRow, a.x, a.y});
  return places;
}

CheckReport checkWorld(const std::vector<uint32_t>& tiles, int width, int height,
                       const std::vector<ActorPlace>& actors) {
  // The checks run from the faults that make the rest meaningless to those that build on the
  // others: size and tiles as a whole, which both end the check, then single cells, room edges,
  // starts and last the rooms' reachability. A fault in one cell does not stop the later checks.
  // The first of `actors` must be the hero.
  CheckReport report;
  // The cell count is tested beside the width and height because everything below indexes `tiles`
  // by the fixed 260 x 220 without looking at its size.
  if (width != mapColumns || height != mapRows ||
      tiles.size() != static_cast<std::size_t>(mapColumns) * mapRows) {
    report.add(FaultKind::mapSize, "the map is " + std::to_string(width) + " x " +
                                       std::to_string(height) + " cells, needs 260 x 220");
    return report;
  }
  // Cells are stored row by row: cell (14, 3) is index 3 x 260 + 14 = 794. The flood below uses
  // the same numbering.
  auto at = [&](int c, int r) { return tiles[static_cast<std::size_t>(r) * mapColumns + c]; };
  auto inRange = [](uint32_t t) { return t >= 1 && t <= graphics::tileCount; };
  if (std::none_of(tiles.begin(), tiles.end(), inRange)) {
    // Nothing else can be judged on such a map, and a fault per cell would say less.
    const auto [low, high] = std::minmax_element(tiles.begin(), tiles.end());
    report.add(FaultKind::everyTileOutOfRange,
               "every cell's tile number is outside 1 to 143 (they run from " +
                   std::to_string(*low) + " to " + std::to_string(*high) + ")");
    return report;
  }

  for (int r = 0; r < mapRows; ++r)
    for (int c = 0; c < mapColumns; ++c) {
      const uint32_t t = at(c, r);
      if (t < 1 || t > graphics::tileCount)
        report.add(FaultKind::tileOutOfRange,
                   cell(c, r) + ": tile number " + std::to_string(t) + " is outside 1 to 143");
      const bool edge = c == 0 || r == 0 || c == mapColumns - 1 || r == mapRows - 1;
      if (edge && !isWall(t))
        report.add(
            FaultKind::edgeNotWall,
            cell(c, r) + ": on the map's edge but not a wall (tile " + std::to_string(t) + ")");
    }

  // An actor crossing a room edge keeps its row (or column): the cells on both sides must
  // agree, or it lands in a wall, or walks out of a room through what looks like a wall.
  // The fix names both cells: the wall one to open, or the floor one to close.
  auto opening = [&](const std::string& line, int c1, int r1, int c2, int r2) {
    // Only wall against floor is a fault; two different walls or two different floors agree. With
    // floor in the first cell and wall in the second, the text offers to open the second or close
    // the first.
    const uint32_t a = at(c1, r1), b = at(c2, r2);
    if (isWall(a) == isWall(b)) return;
    const std::string first =
        std::string("(") + std::to_string(c1) + ", " + std::to_string(r1) + ")";
    const std::string second =
        std::string("(") + std::to_string(c2) + ", " + std::to_string(r2) + ")";
    const std::string& wall = isWall(a) ? first : second;
    const std::string& floor = isWall(a) ? second : first;
    report.add(FaultKind::unmatchedOpening,
               line + " across the edge between " + roomName(c1, r1) + " and " + roomName(c2, r2) +
                   ": cell " + first + " is " + wallOrFloor(a) + " but cell " + second + " is " +
                   wallOrFloor(b) + "; open " + wall + " or close " + floor);
  };
  // c is the first column of a room, so the pairs are columns 12 and 13, 25 and 26, up to 246 and
  // 247. Starting at roomColumns leaves out the map's left side, which has no neighbour.
  for (int r = 0; r < mapRows; ++r)
    for (int c = roomColumns; c < mapColumns; c += roomColumns)
      opening("row " + std::to_string(r), c - 1, r, c, r);
  for (int r = roomRows; r < mapRows; r += roomRows)
    for (int c = 0; c < mapColumns; ++c) opening("column " + std::to_string(c), c, r - 1, c, r);

  // The cells a start box collides with.
  auto inMap = [](const ActorPlace& a) {
    // roomCol and roomRow are the cell of the room's top left corner, and x and y are pixels
    // within the room, so the whole room must fit on the map. A place that fails this must not
    // reach the lookups through `at`, which have no bounds check.
    return a.roomCol >= 0 && a.roomRow >= 0 && a.roomCol + roomColumns <= mapColumns &&
           a.roomRow + roomRows <= mapRows && a.x >= 0 && a.x <= actors::roomMaxX && a.y >= 0 &&
           a.y <= actors::roomMaxY;
  };
  for (const ActorPlace& a : actors) {
    if (!inMap(a)) continue;  // told by the actors' own check
    const actors::ProbeCells cells = actors::probeCells(a.x, a.y);
    std::string walls;
    // The box's corners can share a cell, when left equals right or top equals bottom, and each
    // wall is to be named once. The search for the cell's text in `walls` sees to that; its
    // brackets keep (1, 2) from being found within (11, 2).
    for (int row : {cells.rowTop, cells.rowBottom})
      for (int col : {cells.colLeft, cells.colRight}) {
        const std::string c =
            "(" + std::to_string(a.roomCol + col) + ", " + std::to_string(a.roomRow + row) + ")";
        if (isWall(at(a.roomCol + col, a.roomRow + row)) && walls.find(c) == std::string::npos)
          walls += (walls.empty() ? "" : ", ") + c;
      }
    if (!walls.empty())
      report.add(FaultKind::actorOnWall,
                 a.who + " starts at (" + std::to_string(a.x) + ", " + std::to_string(a.y) +
                     ") in " + roomName(a.roomCol, a.roomRow) + " on a wall: cell " + walls);
  }

  // On foot an actor goes from a floor cell to each of its four neighbours that is floor; a
  // room edge is crossed the same way, so a flood over the whole map finds what is reachable.
  if (actors.empty() || !inMap(actors[0])) return report;
  const ActorPlace& hero = actors[0];
  const actors::ProbeCells heroCells = actors::probeCells(hero.x, hero.y);
  // The flood starts from one cell, the box's top left, even when the box overlaps more.
  const int startCol = hero.roomCol + heroCells.colLeft;
  const int startRow = hero.roomRow + heroCells.rowTop;
  // From a start on a wall nothing is reached; that start is told above, once.
  if (isWall(at(startCol, startRow))) return report;
  std::vector<bool> reached(tiles.size(), false);
  {
    std::vector<int> todo{startRow * mapColumns + startCol};
    // A cell is marked when it is pushed, not when it is popped, so it enters the stack once and
    // the loop ends after at most one turn for each cell of the map.
    reached[static_cast<std::size_t>(todo.back())] = true;
    while (!todo.empty()) {
      const int i = todo.back();
      todo.pop_back();
      const int c = i % mapColumns, r = i / mapColumns;
      const int next[4][2] = {{c - 1, r}, {c + 1, r}, {c, r - 1}, {c, r + 1}};
      for (const auto& n : next) {
        // The bounds must be tested before the number is made: column 260 of row 3 would give 3 x
        // 260 + 260 = 1040, which is cell (0, 4), and the flood would leak round the map's side.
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
      // One reached cell is enough, so the two loops stop at the first. A room with no floor at
      // all is reported too, since no cell of it can be reached.
      bool any = false;
      for (int r = rr; r < rr + roomRows && !any; ++r)
        for (int c = rc; c < rc + roomColumns && !any; ++c)
          any = reached[static_cast<std::size_t>(r) * mapColumns + c];
      if (!any)
        report.add(FaultKind::unreachableRoom,
                   roomName(rc, rr) + ": cannot be reached on foot from the hero's start in " +
                       roomName(hero.roomCol, hero.roomRow));
    }
  return report;
}

CheckReport checkMap(const TiledMap& map, const std::vector<ActorPlace>& actors) {
  // A wrong firstgid shifts every tile number: walls turn to floor, floor to 0, and every
  // check fails everywhere. Told apart by the GIDs all being tiles under some other firstgid.
  bool outside = false, empty = false;
  uint32_t low = UINT32_MAX, high = 0;
  for (std::size_t i = 0; i < map.tiles.size() && i < map.gids.size(); ++i) {
    outside |= map.tiles[i] < 1 || map.tiles[i] > graphics::tileCount;
    // GID 0 is an empty cell under any firstgid. It is kept out of low and high and, through
    // `empty`, rules out the advice below, since no other firstgid would make such a cell a tile.
    if (map.gids[i] == 0) {
      empty = true;
      continue;
    }
    low = std::min(low, map.gids[i]);
    high = std::max(high, map.gids[i]);
  }
  // GIDs that span at most 143 numbers fit the tile set under some firstgid: 5 to 147 do, with a
  // difference of 142, and 5 to 148 do not. With no GID at all, high stays below low and the test
  // fails.
  if (outside && !empty && high >= low && high - low < graphics::tileCount) {
    // The firstgids that make every GID a tile run from high - 142 to low. Name 1 where it is
    // one of them (GIDs that are the tile numbers), else `low`, which makes the lowest GID
    // tile 1: every world has floor, and the floor tiles are the lowest numbers.
    const int64_t fitting = high <= graphics::tileCount ? 1 : int64_t{low};
    if (fitting != map.firstGid) {
      // A tile number is its GID less firstgid - 1: with firstgid 10 the text reads "g - 9".
      const std::string shift = map.firstGid == 1 ? "g" : "g - " + std::to_string(map.firstGid - 1);
      CheckReport report;
      report.add(FaultKind::wrongFirstGid,
                 "the map's tileset has firstgid " + std::to_string(map.firstGid) +
                     ", so cells fall outside 1 to 143 (GID g is tile " + shift +
                     "); the layer's GIDs run from " + std::to_string(low) + " to " +
                     std::to_string(high) + ", every one a tile with firstgid " +
                     std::to_string(fitting));
      return report;
    }
  }
  return checkWorld(map.tiles, map.width, map.height, actors);
}

// Three bytes make an entry, so byte 100 belongs to entry 33. Each byte over 63 is a fault of its
// own, and one entry can give three. The faults are added to the caller's report, beside what it
// holds.
void checkPalette(const LevelData& level, CheckReport& report) {
  for (int i = 0; i < paletteBytes; ++i)
    if (level.palette[static_cast<std::size_t>(i)] > 63)
      report.add(FaultKind::paletteValue,
                 "palette entry " + std::to_string(i / 3) + ": value " +
                     std::to_string(level.palette[static_cast<std::size_t>(i)]) +
                     " is over 63, the largest DAC value");
}

CheckReport checkLevel(const LevelData& level) {
  // The level's cells are widened to the type checkWorld takes. They are tile numbers already,
  // without GIDs or a firstgid, so checkMap's test has no place here.
  std::vector<uint32_t> tiles(level.map.begin(), level.map.end());
  CheckReport report = checkWorld(tiles, mapColumns, mapRows);
  // Runs whatever checkWorld found, even when that returned early, so map and palette faults come
  // in one report.
  checkPalette(level, report);
  return report;
}

}  // namespace authoring
