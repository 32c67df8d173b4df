// The asset tool's commands for a world's actors and music: song and pack-world.
#include "assets/world_commands.h"

#include <algorithm>

#include "assets/song_play.h"
#include "authoring/asset_files.h"
#include "authoring/song_check.h"
#include "authoring/song_text.h"
#include "authoring/tiled_actors.h"
#include "authoring/world_sources.h"
#include "files/names.h"
#include "files/output_clash.h"

namespace assets {

using namespace authoring;

namespace {

constexpr uint32_t ticksPerSecond = 100;  // --seconds, counted as the sequencer's ticks
constexpr int defaultSongSeconds = 30;
// Caps a play at 3600 * 100 = 360000 ticks, which fits the uint32_t that playSong takes.
constexpr int maxSongSeconds = 3600;

}  // namespace

// Accepts a number only when std::stoi consumes the whole string: "30" uses 2 of 2 characters and
// passes, "30s" uses 2 of 3 and is refused. A sign or leading spaces still pass, so "-5" comes
// back as -5 and the range is the caller's to check. A value too big for int is refused with the
// same message.
int wholeNumber(const std::string& s, const char* what) {
  std::size_t used = 0;
  int v = 0;
  try {
    v = std::stoi(s, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  // The test for zero matters for an empty string: its size is 0 too, so comparing sizes alone
  // would let it through as the number 0.
  if (used == 0 || used != s.size())
    throw CommandUsageError(std::string(what) + " must be a whole number, not \"" + s + "\"");
  return v;
}

bool CommandInput::has(const std::string& flag) const {
  return std::find(flags.begin(), flags.end(), flag) != flags.end();
}

// An option given with an empty value comes back as an empty string, not as nullopt; the commands
// rely on that difference to refuse an empty file name instead of treating the option as absent.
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
  // Printed before the verdict, so warnings also show for a song that passes.
  for (const SongDiagnostic& d : parsed.diagnostics) err << d.text(path.string()) << "\n";
  if (!parsed.ok()) {
    const auto faults = std::count_if(parsed.diagnostics.begin(), parsed.diagnostics.end(),
                                      [](const SongDiagnostic& d) { return !d.warning; });
    throw AssetError(path.string() + ": " + std::to_string(faults) +
                     (faults == 1 ? " fault" : " faults") + " in the song");
  }
  return parsed.song;
}

// Turns the name given to an output option into a path, throwing CommandUsageError when it is
// empty or checkOutputs reports other names for it. One path goes in, so the front entry is the
// one that belongs to it.
std::filesystem::path outputArgument(const std::string& option, const std::string& name) {
  if (name.empty()) throw CommandUsageError(option + " needs a file name, not an empty one");
  std::filesystem::path path = files::pathOf(name);
  if (const std::optional<std::string> others = files::checkOutputs({path}, {}).front().otherNames)
    throw CommandUsageError(option + " " + name + " " + *others + "; " + files::otherNamesAdvice);
  return path;
}

// Every argument is checked before the song is read, and the song is checked before anything is
// played, so a refused command line or a faulty song starts no recording.
int songCommand(const CommandInput& in, std::ostream& out, std::ostream& err) {
  if (in.positional.size() != 1) throw CommandUsageError("song takes one song file");
  int seconds = defaultSongSeconds;
  if (const auto s = in.option("--seconds")) seconds = wholeNumber(*s, "--seconds");
  if (seconds < 1 || seconds > maxSongSeconds)
    throw CommandUsageError("--seconds must be 1 to 3600");
  hosts::SoundFilePaths paths;
  paths.wav = in.option("--wav").value_or("");
  paths.oplLog = in.option("--opl-log").value_or("");
  // Both outputs at once: each its own file, and neither the song.
  const std::filesystem::path songPath = files::pathOf(in.positional[0]);
  // Holds the options as given, empty names included, while `outputs` takes only the names that
  // are not empty.
  std::vector<std::pair<std::string, std::string>> given;  // option, name
  std::vector<std::filesystem::path> outputs;
  for (const char* option : {"--wav", "--opl-log"}) {
    if (const auto file = in.option(option)) {
      given.emplace_back(option, *file);
      if (!file->empty()) outputs.push_back(files::pathOf(*file));
    }
  }
  const std::vector<files::OutputFaults> faults =
      files::checkOutputs(outputs, {{.path = songPath, .dosFolder = {}, .dosName = {}}});
  // Index into `faults`, which follows `outputs`, not `given`. The two stay in step because an
  // empty name throws before the index is used: with --wav "" and --opl-log a.log there is one
  // entry, and the loop ends at --wav without reading it.
  std::size_t checked = 0;
  for (const auto& [option, name] : given) {
    if (name.empty()) throw CommandUsageError(option + " needs a file name, not an empty one");
    const files::OutputFaults& f = faults[checked++];
    if (f.otherNames)
      throw CommandUsageError(option + " " + name + " " + *f.otherNames + "; " +
                              files::otherNamesAdvice);
    if (f.input)
      throw AssetError(files::pathOf(name).string() + ": is also an input (" + songPath.string() +
                       "); write the output to another file");
  }
  // Each is written whole and renamed into place: on one name only the last would be kept.
  if (faults.size() == 2 && faults[1].earlierOutput)
    throw CommandUsageError("--wav " + paths.wav + " and --opl-log " + paths.oplLog +
                            " are one file; give each output its own");
  const SongStreams song = readSongFile(files::pathOf(in.positional[0]), err);
  out << in.positional[0] << ": " << song.channels.size()
      << (song.channels.size() == 1 ? " channel, " : " channels, ") << songSizeText(song.channels)
      << "\n";
  // With neither output asked for, the command is just a check of the song and a report of its
  // size.
  if (!paths.any()) return 0;
  SongPlayResult played;
  try {
    played = playSong(song.channels, static_cast<uint32_t>(seconds) * ticksPerSecond, paths);
  } catch (const files::OutputError& e) {
    throw AssetError(e.what());
  }
  // playSong has already finished its files by now, so a song that stops early leaves a recording
  // up to that tick although the command fails.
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

namespace fs = std::filesystem;

// Checks the map's world, guards the input files against being overwritten, and only then encodes
// and writes. --force overrides the faults in the report and nothing else.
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
  // Everything the world is built from, so that -o cannot replace one of its own sources.
  std::vector<fs::path> inputs = {tmx, map.tileset.source, map.tileset.image, tiled.song,
                                  tiled.sprites};
  if (sprites) inputs.push_back(*sprites);
  for (const auto& song : tiled.songs) inputs.push_back(song.second);
  refuseOverwritingInputs(outputArgument("-o", *outPath), inputs);
  const CheckReport& report = world.report;
  const std::string faults =
      std::to_string(report.faultCount()) + (report.faultCount() == 1 ? " fault" : " faults");
  report.print(tmx.string(), err);
  if (!report.ok() && !in.has("--force"))
    throw AssetError(*outPath + ": not written: " + faults +
                     " in the world (fix them, or pack with --force to write it anyway)");
  // Encoded in full before the output is touched: a world the format cannot hold fails here, even
  // under --force, and leaves an existing file as it was.
  std::vector<uint8_t> bytes;
  try {
    bytes = driver::encodeWorldFile(world.world);
  } catch (const std::invalid_argument& e) {
    throw AssetError(*outPath + ": not written, the world file cannot hold it: " + e.what());
  }
  writeFileBytes(files::pathOf(*outPath), bytes);
  // The actor list includes the boomerang, hence the 1 taken off: 5 entries print as "4 actors and
  // the boomerang".
  out << *outPath << ": world file written, " << bytes.size()
      << " bytes: " << world.world.actors.size() - 1 << " actors and the boomerang, a song of "
      << world.world.channels.size()
      << (world.world.channels.size() == 1 ? " channel (" : " channels (")
      << songSizeText(world.world.channels) << ")";
  // Faults can get this far only with --force.
  if (!report.ok()) out << " with " << faults << " (--force)";
  out << "\n";
  if (!world.ownWorld)
    err << *outPath
        << ": warning: the map has no actors layer and names no song, so this is "
           "the built-in world, which the game plays without a WORLD.DAT too\n";
  return 0;
}

}  // namespace assets
