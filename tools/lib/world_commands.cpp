// song, pack-world, and the world files' part of unpack-level and check.
#include "lib/world_commands.h"

#include <algorithm>

#include "hosts/common/output_file.h"
#include "lib/asset_files.h"
#include "lib/song_play.h"
#include "lib/song_text.h"

namespace assets {
namespace {

constexpr uint32_t ticksPerSecond = 100;
constexpr int defaultSongSeconds = 30;
constexpr int maxSongSeconds = 3600;

// std::stoi stops at the first character it can't use, so "30s" gives used = 2 against a size of 3
// and is refused. Text without a number, or a value too big for int, throws and ends in the same
// usage error. Negative numbers pass, so the caller must check the range.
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

}  // namespace

bool CommandInput::has(const std::string& flag) const {
  return std::find(flags.begin(), flags.end(), flag) != flags.end();
}

// An absent option gives nullopt, which keeps it apart from one given with an empty value.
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
  // Every diagnostic is printed before the throw, so the user sees them all at once. Warnings are
  // printed too but left out of the fault count.
  for (const SongDiagnostic& d : parsed.diagnostics) err << d.text(path.string()) << "\n";
  if (!parsed.ok()) {
    const auto faults = std::count_if(parsed.diagnostics.begin(), parsed.diagnostics.end(),
                                      [](const SongDiagnostic& d) { return !d.warning; });
    throw AssetError(path.string() + ": " + std::to_string(faults) +
                     (faults == 1 ? " fault" : " faults") + " in the song");
  }
  return parsed.song;
}

int songCommand(const CommandInput& in, std::ostream& out, std::ostream& err) {
  if (in.positional.size() != 1) throw CommandUsageError("song takes one song file");
  int seconds = defaultSongSeconds;
  if (const auto s = in.option("--seconds")) seconds = wholeNumber(*s, "--seconds");
  // Checking the range here keeps a negative value from wrapping in the unsigned cast below. The
  // largest tick count is 3600 * 100 = 360000.
  if (seconds < 1 || seconds > maxSongSeconds)
    throw CommandUsageError("--seconds must be 1 to 3600");
  hosts::SoundFilePaths paths;
  paths.wav = in.option("--wav").value_or("");
  paths.oplLog = in.option("--opl-log").value_or("");
  // Output paths are checked against the song file before it is read or played. An empty path
  // means that output was not asked for.
  for (const std::string& file : {paths.wav, paths.oplLog})
    if (!file.empty()) refuseOverwritingInputs(file, {in.positional[0]});
  const SongStreams song = readSongFile(in.positional[0], err);
  std::size_t total = 0;
  for (const auto& c : song.channels) total += c.size();
  out << in.positional[0] << ": " << song.channels.size()
      << (song.channels.size() == 1 ? " channel, " : " channels, ") << total << " bytes\n";
  // With no output file requested, the command ends as a check of the song that reports its
  // channels and size.
  if (!paths.any()) return 0;
  SongPlayResult played;
  try {
    played = playSong(song.channels, static_cast<uint32_t>(seconds) * ticksPerSecond, paths);
  } catch (const hosts::OutputError& e) {
    // Rethrown as AssetError so that output failures reach the caller as the same type as song
    // faults.
    throw AssetError(e.what());
  }
  // A song can parse without faults and still stop the sequencer while playing. The throw comes
  // before the summary lines, so no file is reported as finished.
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

}  // namespace assets
