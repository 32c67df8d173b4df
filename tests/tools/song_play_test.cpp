// Playing a song without the game: the writes are the game's, and the song command's files.
#include "assets/song_play.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "authoring/asset_files.h"
#include "authoring/song_text.h"
#include "music/music.h"
#include "support/file_text.h"
#include "support/test_level.h"
#include "tools/tool_run.h"

namespace {

namespace fs = std::filesystem;
using testing_support::fileText;
using testing_support::TempDir;
using testing_support::tool;

// Short songs are written to a temporary folder and given to the tool's song and check commands,
// and the tests then examine the exit code, the messages and the files produced. The valid songs
// show what is rendered: the log of writes against a recorded one, and the sound file by its
// length and content. The faulty songs and the clashing outputs show that an error is reported
// with its place or cause and that no output file appears.
TEST(SongPlay, BuiltinSongWritesWhatTheGameWrites) {
  // The demo's idle run ends after 2800 ticks: its log holds every write of the built-in
  // tune's music module, from initMusic to silenceMusic.
  TempDir dir;
  const fs::path text = dir.path() / "builtin.song";
  // The built-in bytes are turned into text and read back by the command, so a loss in either
  // direction would also show up as a different log.
  authoring::writeTextFile(text, authoring::writeSongText({std::vector<uint8_t>(
                                     music::builtinSong.begin(), music::builtinSong.end())}));
  // A tick is 11931 / 1193182 s, so 2800 ticks last about 27.998 s and a further one would end
  // past 28 s.
  const auto r = tool(
      {"song", text.string(), "--opl-log", (dir.path() / "opl.txt").string(), "--seconds", "28"});
  ASSERT_EQ(r.code, 0) << r.err;
  const fs::path golden = fs::path(TARNBEL_ASSETS_DIR) / "../tests/golden/demo-idle/opl.txt";
  EXPECT_EQ(fileText(dir.path() / "opl.txt"), fileText(golden));
}

TEST(SongPlay, WavHoldsTheSecondsAskedFor) {
  TempDir dir;
  const fs::path text = dir.path() / "two.song";
  // Channel 0 jumps back forever and channel 1 ends after 100 ticks, about one second. The song
  // never finishes by itself, so the length of the file must come from --seconds.
  authoring::writeTextFile(text,
                           "tarnbel-song 1\nchannel 0\n I o3 v63 a 50\nloop: c 50 jump loop\n"
                           "channel 1\n C o2 v60 e 100 end\n");
  const fs::path wav = dir.path() / "two.wav";
  const auto r = tool({"song", text.string(), "--wav", wav.string(), "--seconds", "2"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string bytes = fileText(wav);
  // 16-bit mono at 49716 Hz: two seconds of samples after the 44-byte header, a few samples
  // either way for the tick's rounding.
  const long samples = (static_cast<long>(bytes.size()) - 44) / 2;
  // Two seconds are 99432 samples. A tick is about 497 samples, so the margin of 600 allows one
  // tick too many or too few but not two.
  EXPECT_NEAR(samples, 2 * 49716, 600);
  // The search skips the header, whose bytes are not all zero and would let a silent file pass.
  const bool sounds = std::any_of(bytes.begin() + 44, bytes.end(), [](char c) { return c != 0; });
  EXPECT_TRUE(sounds);
}

TEST(SongPlay, TheWavAndTheLogMayNotBeOneFile) {
  TempDir dir;
  const fs::path text = dir.path() / "two.song";
  authoring::writeTextFile(text, "tarnbel-song 1\nchannel 0\n I o3 v63 a 50 end\n");
  // The folder has to exist for sub/../out to lead anywhere on systems that resolve each part of a
  // path in turn.
  fs::create_directories(dir.path() / "sub");
  // The first pair is equal as text; the second is equal only once the path is resolved, so
  // comparing the strings would miss it.
  for (const auto& [wav, log] :
       {std::pair<std::string, std::string>{"out", "out"}, {"out", "sub/../out"}}) {
    SCOPED_TRACE(wav + " " + log);
    const auto r = tool({"song", text.string(), "--wav", (dir.path() / wav).string(), "--opl-log",
                         (dir.path() / log).string()});
    EXPECT_EQ(r.code, 2) << r.out << r.err;
    EXPECT_NE(r.err.find("are one file; give each output its own"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir.path() / "out"));
  }
}

TEST(SongPlay, FaultyTextIsRefusedWithItsPlace) {
  TempDir dir;
  const fs::path text = dir.path() / "bad.song";
  authoring::writeTextFile(text, "tarnbel-song 1\nchannel 0\n I o9 a 50 end\n");
  const fs::path wav = dir.path() / "bad.wav";
  const auto r = tool({"song", text.string(), "--wav", wav.string()});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(
      r.err.find(text.string() + ":3:4: octave 9 is out of range; fix: give an octave o0 to o7"),
      std::string::npos)
      << r.err;
  // The text must be read in full before the output is opened, or an empty sound file would
  // remain.
  EXPECT_FALSE(fs::exists(wav));
}

TEST(SongPlay, CheckTellsASongFilesFaultsAtTheirLines) {
  TempDir dir;
  const fs::path good = dir.path() / "good.song", bad = dir.path() / "bad.song";
  authoring::writeTextFile(good, "tarnbel-song 1\nchannel 0\n I o3 v63 a 50 end\n");
  // Without its end the channel runs out after the last note. Column 13 is where that note's 50
  // begins.
  authoring::writeTextFile(bad, "tarnbel-song 1\nchannel 0\n I o3 v63 a 50\n");
  // Both files go into one run: the good one is still reported as ok, while the bad one alone
  // makes the exit code 1.
  const auto r = tool({"check", good.string(), bad.string()});
  EXPECT_EQ(r.code, 1);
  // 50 ticks of 11931 / 1193182 s.
  EXPECT_NE(r.out.find(good.string() +
                       ": ok (song of 1 channel, 6 bytes, 0.5 s, then it falls silent)\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find(bad.string() + ": 1 fault\n"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find(bad.string() + ": line 3, column 13: channel 0 reads past its end"),
            std::string::npos)
      << r.err;
}

}  // namespace
