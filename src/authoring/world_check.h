// Validation of a world map and of the level and sprite files built from it.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "authoring/level_data.h"
#include "authoring/tiled.h"
#include "graphics/level.h"

namespace authoring {

// True for a tile number the actors cannot walk on.
inline bool isWall(uint32_t tile) {
  return tile >= graphics::firstWallTile;
}

// "(COL, ROW)": a map cell as every check and the witness write it.
std::string cellPair(int col, int row);

// "room (C, R) at cell (COL, ROW)": the room that holds map cell (col, row), by its number
// across and down (as a builder counts rooms) and by the map cell at its top left (as the
// level file and render-room place it). How every check names a room.
std::string roomName(int col, int row);

// The kinds of fault a check finds; each has a one-line hint on what to do about it.
enum class FaultKind {
  mapSize,
  tileOutOfRange,
  everyTileOutOfRange,
  wrongFirstGid,
  edgeNotWall,
  unmatchedOpening,
  actorOnWall,
  actorOutsideMap,
  unreachableRoom,
  paletteValue,
  tileColours,
  tileset,
  palette,
  damagedSprites,
  notThisKindOfFile,
  levelFileSize,
  actorLayer,
  actorLayerName,
  actorType,
  actorProperty,
  actorRoles,
  actorScript,
  actorsShareCell,
  spriteBlock,
  labelWidth,
  actorRoute,
  song,
  songFile,
  eventNotation,
  eventActor,
  eventSong,
  eventCell,
  stateNeverChanged,
  closingText,
  unfinishable,
  worldFile,  // the last: faultKindCount counts on it
};

// What to do about a kind of fault, in one line; every kind has a hint of its own.
const char* faultHint(FaultKind kind);

// Whether faults of `kind` are in what pack-level writes (the map, the tiles, the palette),
// rather than in the world file's actors and song. An actor's start on a wall is the level's
// only while the map has no actors of its own: then the built-in actors start on its cells.
bool isLevelFault(FaultKind kind, bool ownActors);

// How many kinds there are: worldFile is the last one declared.
inline constexpr int faultKindCount = static_cast<int>(FaultKind::worldFile) + 1;

// The faults of one file, by kind in order of first appearance. Each kind keeps the first few
// faults' texts and counts them all, so a wholly wrong map stays readable and the total is
// still the number of faults.
class CheckReport {
 public:
  struct Kind {
    FaultKind kind;
    std::vector<std::string> shown;
    int count = 0;
  };
  static constexpr int shownPerKind = 20;

  void add(FaultKind kind, std::string text);
  void warn(std::string text) { warnings_.push_back(std::move(text)); }
  // Adds every fault (shown or only counted) and warning of `other` after this report's own.
  void merge(const CheckReport& other);

  const std::vector<Kind>& kinds() const { return kinds_; }
  const std::vector<std::string>& warnings() const { return warnings_; }
  int faultCount() const;
  bool ok() const { return kinds_.empty(); }
  // Every shown fault's text, kind by kind (for tests and short reports).
  std::vector<std::string> texts() const;

  // Prints, each line starting "`file`: ", every shown fault, a line counting those of its
  // kind not shown, and the kind's hint; then the warnings.
  void print(const std::string& file, std::ostream& err) const;

 private:
  std::vector<Kind> kinds_;
  std::vector<std::string> warnings_;
};

// Where an actor starts, for the map's checks: the first is the hero, whose start the rooms
// must be reachable from.
struct ActorPlace {
  std::string who;
  int16_t roomCol = 0, roomRow = 0, x = 0, y = 0;
};
// The built-in hero, scripted character and wall follower.
std::vector<ActorPlace> builtinActorPlaces();

// Every fault of a map of tile numbers, each naming its cell and room: a size other than
// 260 x 220, tile numbers outside 1 to 143 (one fault when it is every cell), map-edge cells
// that are not walls, room edges whose cells differ in passability across the edge, rooms that
// cannot be reached on foot from the hero's start and actors that start on a wall.
// `actors` are the starts to check, the hero first (the built-in ones unless given).
CheckReport checkWorld(const std::vector<uint32_t>& tiles, int width, int height,
                       const std::vector<ActorPlace>& actors = builtinActorPlaces());

// checkWorld on a Tiled map, first telling a wrong firstgid (every GID a tile of 1 to 143 with
// another firstgid) as the one fault it is.
CheckReport checkMap(const TiledMap& map,
                     const std::vector<ActorPlace>& actors = builtinActorPlaces());

// Adds a fault to `report` for each of the level's palette values over 63.
void checkPalette(const LevelData& level, CheckReport& report);

// The map faults above plus palette values over 63.
CheckReport checkLevel(const LevelData& level);

}  // namespace authoring
