// song, pack-world, and the world files' part of unpack-level and check.
#include "assets/world_commands.h"

#include <algorithm>
#include <functional>

#include "assets/actor_check.h"
#include "assets/asset_files.h"
#include "assets/level_data.h"
#include "assets/song_check.h"
#include "assets/song_play.h"
#include "assets/song_text.h"
#include "assets/sprite_sheet.h"
#include "assets/tiled_actors.h"
#include "files/file_identity.h"
#include "files/names.h"
#include "files/replace_file.h"
#include "graphics/level.h"

namespace assets {
namespace {

constexpr uint32_t ticksPerSecond = 100;  // --seconds, counted as the sequencer's ticks
constexpr int defaultSongSeconds = 30;
constexpr int maxSongSeconds = 3600;

}  // namespace

int wholeNumber(const std::string& s, const char* what) {
  std::size_t used = 0;
  int v = 0;
  try {
    v = std::stoi(s, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used == 0 || used != s.size())
    throw CommandUsageError(std::string(what) + " must be a whole number, not \"" + s + "\"");
  return v;
}

bool CommandInput::has(const std::string& flag) const {
  return std::find(flags.begin(), flags.end(), flag) != flags.end();
}

std::optional<std::string> CommandInput::option(const std::string& name) const {
  const auto it = options.find(name);
  if (it == options.end()) return std::nullopt;
  return it->second;
}

// Reads and checks a song file: its faults and warnings on `err`; throws AssetError when it
// has faults.
SongStreams readSongFile(const std::filesystem::path& path, std::ostream& err) {
  const std::vector<uint8_t> bytes = readFileBytes(path, maxSongFileBytes);
  const SongParse parsed = parseSongText(std::string(bytes.begin(), bytes.end()));
  for (const SongDiagnostic& d : parsed.diagnostics) err << d.text(path.string()) << "\n";
  if (!parsed.ok()) {
    const auto faults = std::count_if(parsed.diagnostics.begin(), parsed.diagnostics.end(),
                                      [](const SongDiagnostic& d) { return !d.warning; });
    throw AssetError(path.string() + ": " + std::to_string(faults) +
                     (faults == 1 ? " fault" : " faults") + " in the song");
  }
  return parsed.song;
}

std::filesystem::path outputArgument(const std::string& option, const std::string& name) {
  if (name.empty()) throw CommandUsageError(option + " needs a file name, not an empty one");
  std::filesystem::path path = files::pathOf(name);
  if (const std::optional<std::string> others = files::otherNames(path))
    throw CommandUsageError(option + " " + name + " " + *others + "; " + files::otherNamesAdvice);
  return path;
}

int songCommand(const CommandInput& in, std::ostream& out, std::ostream& err) {
  if (in.positional.size() != 1) throw CommandUsageError("song takes one song file");
  int seconds = defaultSongSeconds;
  if (const auto s = in.option("--seconds")) seconds = wholeNumber(*s, "--seconds");
  if (seconds < 1 || seconds > maxSongSeconds)
    throw CommandUsageError("--seconds must be 1 to 3600");
  hosts::SoundFilePaths paths;
  paths.wav = in.option("--wav").value_or("");
  paths.oplLog = in.option("--opl-log").value_or("");
  for (const char* option : {"--wav", "--opl-log"})
    if (const auto file = in.option(option))
      refuseOverwritingInputs(outputArgument(option, *file), {files::pathOf(in.positional[0])});
  // Each is written whole and renamed into place: on one name only the last would be kept.
  if (!paths.wav.empty() && !paths.oplLog.empty() &&
      files::sameFile(files::pathOf(paths.wav), files::pathOf(paths.oplLog)))
    throw CommandUsageError("--wav " + paths.wav + " and --opl-log " + paths.oplLog +
                            " are one file; give each output its own");
  const SongStreams song = readSongFile(files::pathOf(in.positional[0]), err);
  out << in.positional[0] << ": " << song.channels.size()
      << (song.channels.size() == 1 ? " channel, " : " channels, ") << songSizeText(song.channels)
      << "\n";
  if (!paths.any()) return 0;
  SongPlayResult played;
  try {
    played = playSong(song.channels, static_cast<uint32_t>(seconds) * ticksPerSecond, paths);
  } catch (const files::OutputError& e) {
    throw AssetError(e.what());
  }
  if (played.runtimeError != 0)
    throw AssetError(in.positional[0] + ": the sequencer stopped with runtime error " +
                     std::to_string(played.runtimeError) + " at tick " +
                     std::to_string(played.ticks));
  for (const std::string& file : {paths.wav, paths.oplLog})
    if (!file.empty())
      out << file << ": " << seconds << " s of the song, " << played.oplWrites
          << " register writes\n";
  return 0;
}

namespace {

namespace fs = std::filesystem;

// How many sprites the sheet or library at `path` holds, as pack-sprites would pack it.
std::size_t spriteCountOf(const fs::path& path) {
  std::string ext = path.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (ext == ".png") {
    const image::ColourImage sheet = readSpriteSheet(path);
    ColourTarget target = builtinTarget();
    target.nearest = true;  // only the cells count here
    const int transparent = sheet.indexed ? std::max(sheet.indexed->transparentIndex, 0) : -1;
    return sheetSprites(sheet, transparent, target, path.string()).size();
  }
  const DecodedLibrary library = decodeSpriteLibrary(readFileBytes(path));
  if (library.faultCount > 0)
    throw AssetError(path.string() + ": not a valid sprite library: " +
                     (library.faults.empty() ? std::string("damaged") : library.faults.front()));
  return library.sprites.size();
}

std::vector<uint8_t> mapBytes(const std::vector<uint32_t>& tiles) {
  std::vector<uint8_t> bytes(tiles.size());
  for (std::size_t i = 0; i < tiles.size(); ++i)
    bytes[i] = static_cast<uint8_t>(std::min<uint32_t>(tiles[i], 255));
  return bytes;
}

void addSongDiagnostics(const std::vector<SongDiagnostic>& diagnostics, const std::string& file,
                        CheckReport& report, FaultKind kind = FaultKind::song) {
  for (const SongDiagnostic& d : diagnostics) {
    if (d.warning) {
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
  std::error_code ec;
  const fs::path canonical = fs::weakly_canonical(path, ec);
  return ec ? path.lexically_normal() : canonical;
}

// Warnings for the song files beside the map that no map beside them names: the game never
// plays them, and a builder who forgot the map's song property hears the built-in tune.
void warnUnnamedSongs(const fs::path& tmx, const TiledWorld& tiled, CheckReport& report) {
  const fs::path dir = tmx.parent_path().empty() ? fs::path(".") : tmx.parent_path();
  std::vector<fs::path> songs, named;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& file = it->path();
    if (isSongFile(file) && it->is_regular_file(ec)) songs.push_back(file);
    if (file.extension() != ".tmx" || !it->is_regular_file(ec)) continue;
    try {
      const TiledWorld other = sameName(file) == sameName(tmx) ? tiled : readTiledWorld(file);
      if (!other.song.empty()) named.push_back(sameName(other.song));
    } catch (const AssetError&) {
      // A map beside it that cannot be read names nothing; its own check tells why.
    }
  }
  std::sort(songs.begin(), songs.end());
  std::vector<std::string> unnamed;
  for (const fs::path& song : songs) {
    if (std::find(named.begin(), named.end(), sameName(song)) != named.end()) continue;
    if (!tiled.song.empty()) {
      const std::string ours = tiled.song.filename().string();
      report.warn(song.filename().string() + " lies beside the map, but no map names it (this " +
                  "map's song is " + ours + "), so it is never played");
      continue;
    }
    unnamed.push_back(song.filename().string());
  }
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
  CheckReport out;
  for (const CheckReport::Kind& k : report.kinds())
    if (keep(k.kind))
      for (std::size_t i = 0; i < static_cast<std::size_t>(k.count); ++i)
        out.add(k.kind, i < k.shown.size() ? k.shown[i] : "");
  return out;
}

}  // namespace

MapWorld checkMapWorld(const fs::path& tmx, const TiledMap& map,
                       const std::optional<fs::path>& sprites) {
  MapWorld out;
  const TiledWorld tiled = readTiledWorld(tmx);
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
  out.ownWorld = tiled.hasActorLayer || !tiled.song.empty();
  out.world.actors = tiled.hasActorLayer ? worldActors(tiled, own, where) : builtin.actors;
  if (tiled.song.empty()) {
    out.world.channels = builtin.channels;
  } else {
    try {
      const std::vector<uint8_t> bytes = readFileBytes(tiled.song, maxSongFileBytes);
      const SongParse parsed = parseSongText(std::string(bytes.begin(), bytes.end()));
      addSongDiagnostics(parsed.diagnostics, tiled.song.string(), own);
      out.world.channels = parsed.song.channels;
    } catch (const AssetError& e) {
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
  std::vector<ActorPlace> places = actorPlaces(out.world, where);
  if (!wellFormed) places.insert(places.begin(), ActorPlace{"no hero", -1, -1, 0, 0});
  const CheckReport mapReport = checkMap(map, places);
  const std::vector<uint8_t> cells = mapBytes(map.tiles);
  const bool mapFits = map.width == graphics::mapColumns && map.height == graphics::mapRows;
  if (wellFormed) checkWorldActors(out.world, where, mapFits ? &cells : nullptr, spriteCount, own);
  const bool ownActors = tiled.hasActorLayer;
  out.levelReport =
      filtered(mapReport, [&](FaultKind kind) { return isLevelFault(kind, ownActors); });
  for (const std::string& w : map.warnings) out.levelReport.warn(w);
  out.report = mapReport;
  for (const std::string& w : map.warnings) out.report.warn(w);
  out.report.merge(own);
  return out;
}

int packWorldCommand(const CommandInput& in, std::ostream& out, std::ostream& err) {
  if (in.positional.size() != 1) throw CommandUsageError("pack-world takes one WORLD.tmx");
  const auto outPath = in.option("-o");
  if (!outPath) throw CommandUsageError("-o WORLD.DAT is missing");
  const fs::path tmx = files::pathOf(in.positional[0]);
  const TiledMap map = readTmx(tmx);
  const std::optional<fs::path> sprites =
      in.option("--sprites") ? std::optional<fs::path>(files::pathOf(*in.option("--sprites")))
                             : std::nullopt;
  const MapWorld world = checkMapWorld(tmx, map, sprites);
  const TiledWorld tiled = readTiledWorld(tmx);
  std::vector<fs::path> inputs = {tmx, map.tileset.source, map.tileset.image, tiled.song,
                                  tiled.sprites};
  if (sprites) inputs.push_back(*sprites);
  refuseOverwritingInputs(outputArgument("-o", *outPath), inputs);
  const CheckReport& report = world.report;
  const std::string faults =
      std::to_string(report.faultCount()) + (report.faultCount() == 1 ? " fault" : " faults");
  report.print(tmx.string(), err);
  if (!report.ok() && !in.has("--force"))
    throw AssetError(*outPath + ": not written: " + faults +
                     " in the world (fix them, or pack with --force to write it anyway)");
  std::vector<uint8_t> bytes;
  try {
    bytes = driver::encodeWorldFile(world.world);
  } catch (const std::invalid_argument& e) {
    throw AssetError(*outPath + ": not written, the world file cannot hold it: " + e.what());
  }
  writeFileBytes(files::pathOf(*outPath), bytes);
  out << *outPath << ": world file written, " << bytes.size()
      << " bytes: " << world.world.actors.size() - 1 << " actors and the boomerang, a song of "
      << world.world.channels.size()
      << (world.world.channels.size() == 1 ? " channel (" : " channels (")
      << songSizeText(world.world.channels) << ")";
  if (!report.ok()) out << " with " << faults << " (--force)";
  out << "\n";
  if (!world.ownWorld)
    err << *outPath
        << ": warning: the map has no actors layer and names no song, so this is "
           "the built-in world, which the game plays without a WORLD.DAT too\n";
  return 0;
}

std::vector<std::string> writeWorldSources(const fs::path& dir, const driver::WorldFile& world,
                                           TmxExtras& extras) {
  std::string song;
  try {
    song = writeSongText(world.channels,
                         "The world's music: one channel a block, one event a line.\n"
                         "tarnbel-assets song --help tells the notation.");
  } catch (const std::invalid_argument& e) {
    throw AssetError(std::string("the world's song cannot be written as text: ") + e.what());
  }
  writeTextFile(dir / "world.song", song);
  writeTextFile(dir / files::pathOf(tiledProjectName), tiledProjectText());
  extras.fileProperties.emplace_back("song", "world.song");
  extras.objectLayers = actorLayerXml(world.actors, 2, 1);
  extras.objectCount = static_cast<int>(world.actors.size());
  return {"world.song", tiledProjectName};
}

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
    CheckReport report;
    report.add(FaultKind::worldFile, "at byte " + std::to_string(e.offset) + ": " + e.what());
    return report;
  }
  std::vector<std::string> notes;
  // The map and the sprites of the same world, where they lie beside it.
  std::optional<std::vector<uint8_t>> map;
  std::optional<std::size_t> spriteCount;
  for (const fs::directory_entry& entry :
       fs::directory_iterator(path.parent_path().empty() ? "." : path.parent_path())) {
    std::string name = entry.path().filename().string();
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    try {
      if (name == "EDITOR.DAT")
        map = parseLevelFile(readFileBytes(entry.path()), entry.path().string()).map;
      if (name == "SPRITELIB.DAT") spriteCount = spriteCountOf(entry.path());
    } catch (const AssetError& e) {
      notes.push_back(std::string("beside it: ") + e.what());
    }
  }
  CheckReport report;
  if (map) {
    const std::vector<uint32_t> tiles(map->begin(), map->end());
    report = checkWorld(tiles, graphics::mapColumns, graphics::mapRows, actorPlaces(world));
  } else {
    notes.push_back("no EDITOR.DAT beside it: the starts and routes are not checked");
  }
  for (std::string& n : notes) report.warn(std::move(n));
  checkWorldActors(world, {}, map ? &*map : nullptr, spriteCount, report);
  // No song text to fix here: the world file is packed again from its sources.
  addSongDiagnostics(checkSongStreams({world.channels, {}}), "the song", report,
                     FaultKind::worldFile);
  return report;
}

}  // namespace assets
