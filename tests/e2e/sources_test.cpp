// End to end: the game playing a world from its sources (--world), and starting the hero on a
// chosen cell (--start).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "e2e/process.h"
#include "image/png.h"
#include "support/file_text.h"
#include "support/test_level.h"
#include "support/test_sprites.h"

namespace {

namespace fs = std::filesystem;
using e2e::Result;
using e2e::runCommand;
using testing_support::fileText;

// A world's sources and the data folder the build packs from them, played with one recording:
// the same frames, the same synthesiser writes, the same recording.
struct SourcesCase {
  const char* name;
  const char* sources;  // under assets/: a map, or a folder holding one
  const char* data;     // the packed data folder
  const char* replay;   // under tests/golden/
};

TEST(PlayedFromSources, FramesAndSynthesiserWritesEqualThePackedData) {
  const SourcesCase cases[] = {
      {"demo", "world.tmx", TARNBEL_DATA_DIR, "demo-walk.txt"},
      {"lanterns", "worlds/lanterns", TARNBEL_WORLDS_DIR "/lanterns", "lanterns-walk.txt"},
      {"quest", "worlds/quest", TARNBEL_WORLDS_DIR "/quest", "quest-walk.txt"},
  };
  for (const SourcesCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TempDir dir;
    auto play = [&](const std::string& world, const std::string& tag) {
      const fs::path out = dir.path() / c.name / tag;
      fs::create_directories(out);
      std::string shots;
      for (int frame : {1, 40, 80, 120})
        shots += " --screenshot " + std::to_string(frame) + ":" +
                 (out / (std::to_string(frame) + ".png")).string();
      return runCommand(std::string(TARNBEL_EXE) + " " + world + " --headless --replay " +
                        TARNBEL_GOLDEN_DIR + "/" + c.replay + " --frames 120 --opl-log " +
                        (out / "opl.txt").string() + " --record " + (out / "rec.txt").string() +
                        shots);
    };
    const Result sources =
        play(std::string("--world ") + TARNBEL_ASSETS_DIR + "/" + c.sources, "sources");
    const Result packed = play(std::string("--data ") + c.data, "packed");
    ASSERT_EQ(sources.exitCode, 0) << sources.output;
    ASSERT_EQ(packed.exitCode, 0) << packed.output;
    EXPECT_EQ(sources.output, packed.output);
    for (const char* file : {"1.png", "40.png", "80.png", "120.png", "opl.txt", "rec.txt"}) {
      SCOPED_TRACE(file);
      const std::string a = fileText(dir.path() / c.name / "sources" / file);
      EXPECT_FALSE(a.empty());
      EXPECT_TRUE(a == fileText(dir.path() / c.name / "packed" / file));
    }
  }
}

class BrokenSources : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy(fs::path(TARNBEL_ASSETS_DIR) / "worlds" / "lanterns", dir.path() / "w",
             fs::copy_options::recursive);
  }
  Result tarnbel(const std::string& args) {
    return runCommand("cd " + dir.path().string() + " && " + TARNBEL_EXE + " " + args);
  }
  testing_support::TempDir dir;
};

// A world with faults does not play: the game lists them as the asset tool's check does, word
// for word, and ends with 1 before the machine starts (no farewell).
TEST_F(BrokenSources, AWorldWithFaultsIsToldAsCheckTellsItAndDoesNotPlay) {
  std::string song = fileText(dir.path() / "w" / "world.song");
  const std::size_t channel = song.find("channel 0");
  ASSERT_NE(channel, std::string::npos);
  song.insert(song.find('\n', channel) + 1, "  o9\n");  // an octave out of range
  std::ofstream(dir.path() / "w" / "world.song", std::ios::binary) << song;
  // A map the reader refuses whole: no tileset.
  std::ofstream(dir.path() / "bare.tmx")
      << "<?xml version=\"1.0\"?>\n<map width=\"260\" height=\"220\"></map>\n";
  for (const char* map : {"w/world.tmx", "bare.tmx"}) {
    SCOPED_TRACE(map);
    const Result check =
        runCommand("cd " + dir.path().string() + " && " + ASSETS_EXE + " check " + map);
    ASSERT_EQ(check.exitCode, 1) << check.output;
    const Result game = tarnbel(std::string("--world ") + map + " --headless --frames 5");
    EXPECT_EQ(game.exitCode, 1);
    EXPECT_EQ(game.output, check.output);
    EXPECT_EQ(game.output.find("Thank you"), std::string::npos);
  }
}

// Without a sprite sheet the world still plays, as a data folder without SPRITELIB.DAT does,
// and the player is told why the figures are missing.
TEST_F(BrokenSources, AWorldWithoutASpriteSheetPlaysWithoutFiguresAndSaysSo) {
  fs::remove(dir.path() / "w" / "sprites.png");
  const Result r = tarnbel("--world w --headless --frames 2");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("w/world.tmx: warning: the map has no sprites property and no "
                          "sprites.png lies beside it: the game plays without its figures"),
            std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("Thank you for using Tarnbel"), std::string::npos);
}

TEST_F(BrokenSources, RefusalsBeforeAnythingPlays) {
  fs::copy_file(dir.path() / "w" / "world.tmx", dir.path() / "w" / "copy.tmx");
  fs::create_directories(dir.path() / "empty");
  const struct {
    const char* args;
    int code;
    const char* says;
  } cases[] = {
      {"--world w", 2, "--world w holds 2 maps (copy.tmx, world.tmx): name the one to play"},
      {"--world empty", 2, "--world empty holds no map (.tmx)"},
      {"--world nowhere", 2, "--world nowhere is neither a map (.tmx) nor a folder holding one"},
      {"--world w/world.tmx --data w", 2, "--data and --world are two worlds; give one"},
      {"--world w/world.tmx --wav w/world.song", 2,
       "--wav w/world.song is w/world.song, a source of the world"},
      {"--world w/world.tmx --screenshot 1:w/sprites.png", 2,
       "--screenshot 1:w/sprites.png is w/sprites.png, a source of the world"},
  };
  const std::string song = fileText(dir.path() / "w" / "world.song");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const Result r = tarnbel(std::string(c.args) + " --headless --frames 2");
    EXPECT_EQ(r.exitCode, c.code) << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("Thank you"), std::string::npos);
  }
  EXPECT_EQ(fileText(dir.path() / "w" / "world.song"), song);
}

class StartCell : public ::testing::Test {
 protected:
  void SetUp() override {
    // Rooms walled in tiles of their own; a marker in the middle cell (6, 8) of room (26, 0).
    level = testing_support::TestLevel::walledRooms();
    level.setRoomCell(26, 0, 6, 8, 6);
    level.write(dir.path() / "EDITOR.DAT");
    ASSERT_EQ(runCommand(std::string(TEST_SPRITES_EXE) + " " + dir.path().string()).exitCode, 0);
  }
  Result tarnbel(const std::string& args) {
    return runCommand("cd " + dir.path().string() + " && " + TARNBEL_EXE + " " + args);
  }
  image::IndexedImage shot(const char* name) {
    return image::readPng((dir.path() / name).string());
  }
  testing_support::TestLevel level;
  testing_support::TempDir dir;
};

// --start 29,3: cell (3, 3) of room (26, 0). The first frame shows that room, with the hero's
// figure on the cell; the recording's header keeps the start, and its replay, with no
// --start, starts there too, frame for frame.
TEST_F(StartCell, TheHeroStartsOnTheCellAndTheRecordingKeepsIt) {
  std::ofstream(dir.path() / "in.txt") << "tarnbel-input 1\n0 key 0x4D\n20 key 0xCD\n";
  const Result r = tarnbel(
      "--headless --start 29,3 --replay in.txt --frames 10 --record out.txt --screenshot "
      "1:a.png --screenshot 10:a10.png");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  const image::IndexedImage first = shot("a.png");
  const int markerX = 5 + 6 * 16 + 8, markerY = 8 + 8 * 16 + 8;
  EXPECT_EQ(first.at(markerX, markerY), 6);
  const Result plain = tarnbel("--headless --frames 1 --screenshot 1:plain.png");
  ASSERT_EQ(plain.exitCode, 0) << plain.output;
  EXPECT_NE(shot("plain.png").at(markerX, markerY), 6);  // the world's own start is elsewhere
  // The hero's box covers cell (3, 3) of the room view: not all of it is floor.
  int figure = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) figure += first.at(5 + 3 * 16 + x, 8 + 3 * 16 + y) != 1;
  EXPECT_GT(figure, 0);

  const std::string recorded = fileText(dir.path() / "out.txt");
  EXPECT_EQ(recorded, "tarnbel-input 1\nstart 29,3\n0 key 0x4D\n20 key 0xCD\n");
  const Result replay = tarnbel(
      "--headless --replay out.txt --frames 10 --screenshot 1:b.png --screenshot 10:b10.png");
  ASSERT_EQ(replay.exitCode, 0) << replay.output;
  EXPECT_EQ(fileText(dir.path() / "a.png"), fileText(dir.path() / "b.png"));
  EXPECT_EQ(fileText(dir.path() / "a10.png"), fileText(dir.path() / "b10.png"));
}

TEST_F(StartCell, AStartOnAWallOrOffTheMapOrAgainstTheReplayIsRefused) {
  std::ofstream(dir.path() / "at.txt") << "tarnbel-input 1\nstart 29,3\n";
  std::ofstream(dir.path() / "off.txt") << "tarnbel-input 1\nstart 300,3\n";
  const struct {
    const char* args;
    const char* says;
  } cases[] = {
      {"--start 26,0",
       "--start 26,0: cell (26, 0) is a wall (tile 12); the hero starts on a floor cell (tiles 1 "
       "to 9)"},
      {"--start 260,0",
       "--start needs COL,ROW, a cell of the 260 x 220 map (0,0 to 259,219), not \"260,0\""},
      {"--start 3", "--start needs COL,ROW"},
      {"--start 30,3 --replay at.txt", "--start 30,3 is not where at.txt starts (29,3)"},
      {"--replay off.txt",
       "off.txt: start 300,3: cell (300, 3) is outside the 260 x 220 map (0,0 to 259,219)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const Result r = tarnbel(std::string(c.args) + " --headless --frames 2");
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("Thank you"), std::string::npos);
  }
}

}  // namespace
