// A world's sources read whole: the world a map makes with every check of it, a song file's and
// a world file's checks, and the sources unpack-level writes for a world.
#include "authoring/world_sources.h"

#include <algorithm>
#include <functional>

#include "authoring/actor_check.h"
#include "authoring/asset_files.h"
#include "authoring/level_data.h"
#include "authoring/logic_check.h"
#include "authoring/logic_sources.h"
#include "authoring/song_check.h"
#include "authoring/song_text.h"
#include "authoring/sprite_sheet.h"
#include "authoring/tiled_actors.h"
#include "authoring/tiled_events.h"
#include "files/file_identity.h"
#include "files/names.h"
#include "files/replace_file.h"
#include "graphics/level.h"

namespace authoring {
namespace {

namespace fs = std::filesystem;

// How many sprites the sheet or library at `path` holds, as pack-sprites would pack it.
std::size_t spriteCountOf(const fs::path& path) {
  // Lower-cased so that "SHEET.PNG" is read as a sheet too; a file with another extension is
  // decoded as a packed library.
  std::string ext = path.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (ext == ".png") {
    const image::ColourImage sheet = readSpriteSheet(path);
    ColourTarget target = builtinTarget();
    target.nearest = true;  // only the cells count here
    // A simpler choice than spriteTransparency makes: that one refuses an RGB sheet without
    // transparent pixels, which would leave the count unknown. An index of -1 (no transparent
    // entry) becomes 0, and an RGB sheet goes by its alpha.
    const int transparent = sheet.indexed ? std::max(sheet.indexed->transparentIndex, 0) : -1;
    return sheetSprites(sheet, transparent, target, path.string()).size();
  }
  const DecodedLibrary library = decodeSpriteLibrary(readFileBytes(path));
  // The count is tested rather than the list of texts, which may be empty for a damaged library;
  // "damaged" then stands in for the missing text.
  if (library.faultCount > 0)
    throw AssetError(path.string() + ": not a valid sprite library: " +
                     (library.faults.empty() ? std::string("damaged") : library.faults.front()));
  return library.sprites.size();
}

// One byte a cell, as the checks of actors, logic and finishing take the map. Larger numbers are
// clamped so that they cannot wrap into valid ones: 300 becomes 255, not 44. The check of the tile
// numbers themselves works on the unclamped map.
std::vector<uint8_t> mapBytes(const std::vector<uint32_t>& tiles) {
  std::vector<uint8_t> bytes(tiles.size());
  for (std::size_t i = 0; i < tiles.size(); ++i)
    bytes[i] = static_cast<uint8_t>(std::min<uint32_t>(tiles[i], 255));
  return bytes;
}

// Splits the diagnostics: warnings go to the report's warnings, the rest become faults of `kind`.
// checkWorldFile passes worldFile as the kind, because the hint for a song text would not fit a
// packed file.
void addSongDiagnostics(const std::vector<SongDiagnostic>& diagnostics, const std::string& file,
                        CheckReport& report, FaultKind kind = FaultKind::song) {
  for (const SongDiagnostic& d : diagnostics) {
    if (d.warning) {
      // Copied because the list is const and the flag has to be cleared before the text is made.
      SongDiagnostic plain = d;
      plain.warning = false;  // the report says "warning" itself
      report.warn(plain.text(file));
    } else {
      report.add(kind, d.text(file));
    }
  }
}

bool isSongFile(const fs::path& path) {
  std::string ext = path.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == ".song";
}

// The same file however it is named ("./a.song", "music/../a.song").
fs::path sameName(const fs::path& path) {
  // weakly_canonical also accepts a path whose last parts do not exist, so a song that a map names
  // but that is missing still gets a name to compare. On an error the path is tidied by its text
  // alone.
  std::error_code ec;
  const fs::path canonical = fs::weakly_canonical(path, ec);
  return ec ? path.lexically_normal() : canonical;
}

// Warnings for the song files beside the map that no map beside them names: the game never
// plays them, and a builder who forgot the map's song property hears the built-in tune.
void warnUnnamedSongs(const fs::path& tmx, const TiledWorld& tiled, CheckReport& report) {
  // A map given as plain "world.tmx" has an empty parent path, which cannot be opened as a
  // directory.
  const fs::path dir = tmx.parent_path().empty() ? fs::path(".") : tmx.parent_path();
  std::vector<fs::path> songs, named;
  std::error_code ec;
  // A directory that cannot be read ends the loop quietly, since these are only warnings. An error
  // from is_regular_file does not end it: increment overwrites ec before the condition tests it.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& file = it->path();
    if (isSongFile(file) && it->is_regular_file(ec)) songs.push_back(file);
    if (file.extension() != ".tmx" || !it->is_regular_file(ec)) continue;
    try {
      // The map being checked is already read, so its own entry in the directory uses `tiled`
      // instead of reading it again. Names are compared through sameName, as the iterator may
      // spell the path differently from the caller.
      const TiledWorld other = sameName(file) == sameName(tmx) ? tiled : readTiledWorld(file);
      // Songs are gathered from the other maps in the directory too, so a song that belongs to a
      // neighbouring map is not reported as forgotten.
      if (!other.song.empty()) named.push_back(sameName(other.song));
      for (const auto& song : other.songs)
        if (!song.second.empty()) named.push_back(sameName(song.second));
    } catch (const AssetError&) {
      // A map beside it that cannot be read names nothing; its own check tells why.
    }
  }
  // Directory order is unspecified; sorting keeps the warnings in the same order from run to run.
  std::sort(songs.begin(), songs.end());
  std::vector<std::string> unnamed;
  for (const fs::path& song : songs) {
    if (std::find(named.begin(), named.end(), sameName(song)) != named.end()) continue;
    // With a song of its own, the map gets one warning for each stray file. Without one, the names
    // are collected first, because the advice below depends on how many there are.
    if (!tiled.song.empty()) {
      const std::string ours = tiled.song.filename().string();
      report.warn(song.filename().string() + " lies beside the map, but no map names it (this " +
                  "map's song is " + ours + "), so it is never played");
      continue;
    }
    unnamed.push_back(song.filename().string());
  }
  // A single file can be put into the advice as the value to write; with several the builder has
  // to choose.
  if (unnamed.size() == 1)
    report.warn("the map has no song property, so the game plays the built-in tune, but " +
                unnamed[0] +
                " lies beside it: to play it, give the map the file property song = " + unnamed[0]);
  if (unnamed.size() > 1) {
    std::string list;
    for (const std::string& name : unnamed) list += (list.empty() ? "" : ", ") + name;
    report.warn("the map has no song property, so the game plays the built-in tune, but " + list +
                " lie beside it: to play one, give the map the file property song naming it");
  }
}

// The faults of `report` that `keep` keeps; no warnings.
CheckReport filtered(const CheckReport& report, const std::function<bool(FaultKind)>& keep) {
  // Runs to k.count, not to the number of texts, so that the total survives the copy. Of 50 faults
  // with 20 shown, the first 20 are added with their texts and the other 30 with an empty one,
  // which falls beyond the 20 that a kind keeps.
  CheckReport out;
  for (const CheckReport::Kind& k : report.kinds())
    if (keep(k.kind))
      for (std::size_t i = 0; i < static_cast<std::size_t>(k.count); ++i)
        out.add(k.kind, i < k.shown.size() ? k.shown[i] : "");
  return out;
}

}  // namespace

// Builds the world first (actors, named songs, logic, main song), then checks it against the map.
// Most problems become faults and the work goes on, so that one run tells as many as it can. A map
// that readTiledWorld cannot read still throws, as does a sheet passed in `sprites` that cannot be
// read.
MapWorld checkMapWorld(const fs::path& tmx, const TiledMap& map,
                       const std::optional<fs::path>& sprites) {
  MapWorld out;
  const TiledWorld tiled = readTiledWorld(tmx);
  // Kept apart from the map's report until the end, because levelReport must be made from the
  // map's faults alone.
  CheckReport own;  // the world file's: the actors and the song
  std::vector<std::string> where;
  for (const std::string& w : tiled.pathWarnings) own.warn(w);
  if (!tiled.misnamedActorLayer.empty()) {
    const std::string layer = "line " + std::to_string(tiled.actorLayerLine) +
                              ": the object layer \"" + tiled.misnamedActorLayer + "\"";
    const std::string why = tiled.misnamedInCase
                                ? " is named like the actors layer in another case"
                                : " looks like the actors layer (point objects with a type)";
    own.add(FaultKind::actorLayerName,
            layer + why + ", but only a layer named \"" + actorLayerName + "\" holds the actors");
  }
  for (const auto& [name, line] : tiled.otherLayers)
    own.warn("line " + std::to_string(line) + ": layer \"" + name +
             "\" is not read: a world's actors are the point objects of the object layer named "
             "\"" +
             actorLayerName + "\"");
  const driver::WorldFile builtin = driver::builtinWorld();
  // Records whether the map brings something of its own; packWorldSources writes no world file
  // while it is false. Logic found further down sets it as well.
  out.ownWorld = tiled.hasActorLayer || !tiled.song.empty();
  // `where` is handed to worldActors and then to the later checks along with the actors. With the
  // built-in actors it stays empty.
  out.world.actors = tiled.hasActorLayer ? worldActors(tiled, own, where) : builtin.actors;
  std::vector<std::pair<std::string, driver::WorldSong>> songs;
  for (const auto& [name, file] : tiled.songs) {
    if (file.empty()) {
      own.add(FaultKind::songFile, "line " + std::to_string(tiled.songsLine) +
                                       ": the map's songs property: \"" + name +
                                       "\" names no file (write NAME=FILE)");
      continue;
    }
    try {
      const std::vector<uint8_t> bytes = readFileBytes(file, maxSongFileBytes);
      const SongParse parsed = parseSongText(std::string(bytes.begin(), bytes.end()));
      // The song is kept even when its text has faults, so that mapLogic still finds its name. The
      // faults are in `own`, so the merged report is not ok and the finish check does not run.
      addSongDiagnostics(parsed.diagnostics, files::nameOf(file), own);
      songs.emplace_back(name, parsed.song.channels);
    } catch (const AssetError& e) {
      own.add(FaultKind::songFile, "the song " + name + ": " + e.what());
    }
  }
  const std::vector<uint8_t> startCells = mapBytes(map.tiles);
  // Both sides are compared, not the number of cells: a map of 220 x 260 has the same 57200 cells,
  // but in another layout. mapLogic then gets a null pointer instead of cells in the wrong places.
  const bool fits = map.width == graphics::mapColumns && map.height == graphics::mapRows;
  // Needs the actors and the named songs, so it has to follow both steps above.
  out.world.logic =
      mapLogic(tiled, out.world.actors, where, songs, own, fits ? &startCells : nullptr);
  // A world whose logic equals the empty one keeps the version a new WorldFile starts with; just
  // one with logic of its own takes the logic version.
  if (out.world.logic != driver::WorldLogic{}) {
    out.world.version = driver::worldLogicVersion;
    out.ownWorld = true;
  }
  if (tiled.song.empty()) {
    out.world.channels = builtin.channels;
  } else {
    try {
      const std::vector<uint8_t> bytes = readFileBytes(tiled.song, maxSongFileBytes);
      const SongParse parsed = parseSongText(std::string(bytes.begin(), bytes.end()));
      addSongDiagnostics(parsed.diagnostics, tiled.song.string(), own);
      out.world.channels = parsed.song.channels;
    } catch (const AssetError& e) {
      // The channels stay as a new WorldFile has them; this fault keeps the report from being ok,
      // so such a world does not pass the check.
      own.add(FaultKind::songFile, std::string("its song: ") + e.what());
    }
  }
  warnUnnamedSongs(tmx, tiled, own);
  std::optional<std::size_t> spriteCount;
  // The sheet named, else the map's sprites property, else a sprites.png beside the map.
  fs::path spriteFile = sprites ? *sprites : tiled.sprites;
  if (spriteFile.empty() && fs::is_regular_file(tmx.parent_path() / "sprites.png"))
    spriteFile = tmx.parent_path() / "sprites.png";
  if (!spriteFile.empty()) {
    try {
      spriteCount = spriteCountOf(spriteFile);
    } catch (const AssetError& e) {
      // A library the user named is what the pack is to be checked against: without it the
      // pack stops; one only found through the map leaves the blocks unchecked.
      if (sprites) throw AssetError(std::string("--sprites ") + e.what());
      own.warn(std::string("its sprites cannot be read, so the actors' sprite blocks are not "
                           "checked: ") +
               e.what());
    }
  }
  // The map's checks with the world's own starts, then the actors' and the song's. Without a
  // hero the starts are still checked, but no room is judged unreachable from another actor.
  const bool wellFormed =
      !out.world.actors.empty() && out.world.actors.front().type == actors::ActorType::playerActor;
  // The order matters: checkWorld takes the first place as the hero's start and judges from it
  // which rooms can be reached.
  std::vector<ActorPlace> places = actorPlaces(out.world, where);
  // Fills the hero's slot so that the first real actor is not mistaken for the hero. Room (-1, -1)
  // lies outside the map, as rooms are counted from inside it.
  if (!wellFormed) places.insert(places.begin(), ActorPlace{"no hero", -1, -1, 0, 0});
  const CheckReport mapReport = checkMap(map, places);
  const std::vector<uint8_t> cells = mapBytes(map.tiles);
  const bool mapFits = map.width == graphics::mapColumns && map.height == graphics::mapRows;
  // Skipped without a hero at the front. Cells are passed on just for a map of the right size, and
  // an empty spriteCount leaves the sprite blocks unchecked.
  if (wellFormed) checkWorldActors(out.world, where, mapFits ? &cells : nullptr, spriteCount, own);
  const bool ownActors = tiled.hasActorLayer;
  // The part of the report that concerns what pack-level writes. A start on a wall counts here
  // only while the map has no actors layer. The copy carries no warnings, so the map's own are
  // added after it.
  out.levelReport =
      filtered(mapReport, [&](FaultKind kind) { return isLevelFault(kind, ownActors); });
  for (const std::string& w : map.warnings) out.levelReport.warn(w);
  out.report = mapReport;
  for (const std::string& w : map.warnings) out.report.warn(w);
  // Merged last, so the map's faults are printed before those of the actors and the song.
  out.report.merge(own);
  // Whether the world can be finished is asked only of a world the other checks pass.
  if (out.report.ok() && wellFormed && mapFits) {
    out.finish = checkFinish(out.world, cells);
    // Comes after levelReport is made, so what the finish check finds goes into `report` alone and
    // can still turn it from ok to faulty. Warnings do not stop the check from running, because
    // ok() looks at faults only.
    reportFinish(*out.finish, out.report);
  }
  return out;
}

// Files are written one after another, so an error part way leaves the earlier ones in place. Each
// song's text is made before its file is opened for writing, so a song that cannot be put into
// text does not touch its own file.
WrittenSources writeWorldSources(const fs::path& dir, const driver::WorldFile& world,
                                 TmxExtras& extras) {
  // Turns the song writer's invalid_argument into an AssetError that says which song it was.
  auto songText = [](const driver::WorldSong& channels, const std::string& what,
                     const std::string& comment) {
    try {
      return writeSongText(channels, comment);
    } catch (const std::invalid_argument& e) {
      throw AssetError(what + " cannot be written as text: " + e.what());
    }
  };
  WrittenSources out;
  writeTextFile(dir / "world.song",
                songText(world.channels, "the world's song",
                         "The world's music: one channel a block, one event a line.\n"
                         "tarnbel-assets song --help tells the notation."));
  writeTextFile(dir / files::pathOf(tiledProjectName), tiledProjectText());
  // worldSourceNames lists the same names in the same order without writing them; a file added
  // here must be added there.
  out.files = {"world.song", tiledProjectName};
  const LogicSources logic = logicSources(world);
  for (size_t i = 0; i < logic.songFiles.size(); ++i) {
    const auto& [file, song] = logic.songFiles[i];
    // Cuts off the extension to get the name an event uses: "cave.song" gives "cave". This relies
    // on the names from logicSources ending in ".song".
    const std::string name = file.substr(0, file.size() - std::string(".song").size());
    writeTextFile(dir / files::pathOf(file),
                  songText(song, "the world's song " + std::to_string(i + 1),
                           "Song " + std::to_string(i + 1) + " of the world: `song " + name +
                               "` in an event plays it.\n"
                               "tarnbel-assets song --help tells the notation."));
    out.files.push_back(file);
  }
  // Appended to what the caller has put there, whereas the properties and object layers below are
  // replaced.
  extras.fileProperties.emplace_back("song", "world.song");
  extras.properties = logic.mapProperties;
  extras.objectLayers = actorLayerXml(world.actors, 2, 1, logic.actorProperties);
  extras.objectLayerCount = 1;
  extras.objectCount = static_cast<int>(world.actors.size());
  if (!logic.triggers.empty()) {
    // objectCount still holds just the actors here, so the triggers are numbered after them: with
    // 3 actors they start at 4. The triggers must be added to the count after this call, not
    // before.
    extras.objectLayers += triggerLayerXml(logic.triggers, 3, extras.objectCount + 1);
    extras.objectLayerCount = 2;
    extras.objectCount += static_cast<int>(logic.triggers.size());
  }
  out.warnings = logic.warnings;
  return out;
}

// Works out the logic's sources again instead of writing them, so the names are known before a
// file is touched.
std::vector<std::string> worldSourceNames(const driver::WorldFile& world) {
  std::vector<std::string> names = {"world.song", tiledProjectName};
  for (const auto& song : logicSources(world).songFiles) names.push_back(song.first);
  return names;
}

// Checks the song's text alone; the path is not used.
CheckReport checkSongFile(const fs::path&, const std::vector<uint8_t>& bytes) {
  CheckReport report;
  const SongParse parsed = parseSongText(std::string(bytes.begin(), bytes.end()));
  addSongDiagnostics(parsed.diagnostics, "", report);  // the report names the file
  return report;
}

CheckReport checkWorldFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  driver::WorldFile world;
  try {
    world = driver::parseWorldFile(bytes);
  } catch (const driver::WorldFileError& e) {
    // A file that cannot be parsed gives this one fault, and the files beside it are not looked
    // at.
    CheckReport report;
    report.add(FaultKind::worldFile, "at byte " + std::to_string(e.offset) + ": " + e.what());
    return report;
  }
  // Held back until the map is checked: checkWorld's result replaces the whole report, and
  // warnings added earlier would be lost.
  std::vector<std::string> notes;
  // The map and the sprites of the same world, where they lie beside it.
  std::optional<std::vector<uint8_t>> map;
  std::optional<std::size_t> spriteCount;
  for (const fs::directory_entry& entry :
       fs::directory_iterator(path.parent_path().empty() ? "." : path.parent_path())) {
    std::string name = entry.path().filename().string();
    // Upper-cased so that "editor.dat" is found as well where file names are case-sensitive.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    try {
      if (name == "EDITOR.DAT")
        map = parseLevelFile(readFileBytes(entry.path()), entry.path().string()).map;
      if (name == "SPRITELIB.DAT") spriteCount = spriteCountOf(entry.path());
    } catch (const AssetError& e) {
      // A neighbour that cannot be read is no fault of the world file, so it becomes a warning and
      // the checks that need it do without.
      notes.push_back(std::string("beside it: ") + e.what());
    }
  }
  CheckReport report;
  if (map) {
    // checkWorld takes 32-bit tile numbers, as a Tiled map has them, so the level's bytes are
    // widened.
    const std::vector<uint32_t> tiles(map->begin(), map->end());
    report = checkWorld(tiles, graphics::mapColumns, graphics::mapRows, actorPlaces(world));
  } else {
    notes.push_back("no EDITOR.DAT beside it: the starts and routes are not checked");
  }
  for (std::string& n : notes) report.warn(std::move(n));
  // The empty braces stand where checkMapWorld passes `where`, which comes from reading the map's
  // actors layer; a packed file has none.
  checkWorldActors(world, {}, map ? &*map : nullptr, spriteCount, report);
  checkWorldLogic(
      world.actors, world.logic, {}, report, true,
      {.cells = map && map->size() == graphics::mapColumns * graphics::mapRows ? &*map : nullptr});
  // No song text to fix here: the world file is packed again from its sources.
  addSongDiagnostics(checkSongStreams({world.channels, {}}), "the song", report,
                     FaultKind::worldFile);
  // Needs the map, and runs only when the checks above found no fault; the notes added as warnings
  // do not hold it back.
  if (map && report.ok()) reportFinish(checkFinish(world, *map), report);
  return report;
}

}  // namespace authoring
