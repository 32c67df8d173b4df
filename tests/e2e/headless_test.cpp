// End to end: the real tarnbel executable, headless, on a generated level.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/process.h"
#include "image/png.h"
#include "support/test_level.h"
#include "support/test_sprites.h"

namespace {

using e2e::Result;
using e2e::runCommand;

class HeadlessGame : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(runCommand(std::string(TEST_LEVEL_EXE) + " " + dir.path().string()).exitCode, 0);
  }
  Result tarnbel(const std::string& args) {
    return runCommand("cd " + dir.path().string() + " && " + TARNBEL_EXE + " " + args);
  }
  testing_support::TempDir dir;
};

TEST_F(HeadlessGame, ScreenshotShowsTheStartRoomAndTheFarewellFollows) {
  const Result r = tarnbel("--headless --frames 3 --screenshot 1:a.png");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  // The search found the level in the current folder, and says so.
  EXPECT_EQ(r.output, e2e::playingLine("", dir.path().string()) + e2e::noFiguresWarning +
                          "Thank you for using Tarnbel\r\n");
  const image::IndexedImage shot = image::readPng((dir.path() / "a.png").string());
  ASSERT_EQ(shot.width, 320u);
  ASSERT_EQ(shot.height, 200u);
  ASSERT_EQ(shot.palette.size(), 256u);
  EXPECT_EQ(shot.palette[15], (image::Rgb{255, 255, 255}));  // the built-in palette
  EXPECT_EQ(shot.palette[255], (image::Rgb{227, 195, 195}));
  EXPECT_EQ(shot.at(0, 0), 0);
  // The generated level walls each room; room (13, 0) has tile 11 in its border and an
  // opening on its left edge in cell row 5.
  EXPECT_EQ(shot.at(5 + 8, 8 + 8), 11);
  EXPECT_EQ(shot.at(5 + 8, 8 + 5 * 16 + 8), 1);
  EXPECT_EQ(shot.at(5 + 16 * 6 + 8, 8 + 5 * 16 + 8), 1);  // floor inside
}

TEST_F(HeadlessGame, HoldingRightWalksTheHeroIntoTheNextRoom) {
  // Free floor: the start room (13, 0) opens to the right into (26, 0). A marker tile in the
  // middle of each room's cell (6, 8) tells them apart.
  testing_support::TestLevel level;
  level.setRoomCell(13, 0, 6, 8, 5);
  level.setRoomCell(26, 0, 6, 8, 6);
  level.write(dir.path() / "EDITOR.DAT");
  {
    std::ofstream rec(dir.path() / "right.txt");
    rec << "tarnbel-input 1\n0 key 0x4D\n240 key 0xCD\n";  // Right held for frames 1 to 60
  }
  const Result r = tarnbel(
      "--headless --replay right.txt --frames 61 --screenshot 1:start.png --screenshot "
      "61:moved.png");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  const int markerX = 5 + 6 * 16 + 8, markerY = 8 + 8 * 16 + 8;
  const image::IndexedImage start = image::readPng((dir.path() / "start.png").string());
  const image::IndexedImage moved = image::readPng((dir.path() / "moved.png").string());
  EXPECT_EQ(start.at(markerX, markerY), 5);
  EXPECT_EQ(moved.at(markerX, markerY), 6);
  // The top row of both rooms is the map's top edge, wall tile 10; the floor is tile 1.
  EXPECT_EQ(moved.at(5 + 8, 8 + 8), 10);
  EXPECT_EQ(moved.at(5 + 16 * 3 + 8, 8 + 16 * 3 + 8), 1);
}

TEST_F(HeadlessGame, StartRoomShowsTheHeroAndTheScriptedCharacterWithTheirLabels) {
  ASSERT_EQ(runCommand(std::string(TEST_SPRITES_EXE) + " " + dir.path().string()).exitCode, 0);
  const Result r =
      runCommand(std::string(TARNBEL_EXE) + " --headless --data " + dir.path().string() +
                 " --frames 8 --screenshot 1:" + (dir.path() / "f1.png").string() +
                 " --screenshot 8:" + (dir.path() / "f8.png").string());
  ASSERT_EQ(r.exitCode, 0) << r.output;
  const image::IndexedImage f1 = image::readPng((dir.path() / "f1.png").string());
  const image::IndexedImage f8 = image::readPng((dir.path() / "f8.png").string());
  const std::vector<testing_support::SpritePicture> figures = testing_support::testFigures();
  // Standing still, facing down: the middle frame of each set, sprite (x, y) at frame
  // (5 + x, 8 + y). Nobody has moved by frame 8: the script begins with a pause.
  struct Figure {
    const char* who;
    int sprite, x, y;
  };
  const Figure shown[] = {{"hero", 2, 32, 16}, {"scripted character", 14, 80, 32}};
  for (const image::IndexedImage* shot : {&f1, &f8}) {
    for (const Figure& f : shown) {
      SCOPED_TRACE(f.who);
      for (int row = 0; row < 16; ++row) {
        for (int c = 0; c < 16; ++c) {
          const int16_t colour = figures[f.sprite][16 * row + c];
          if (colour == testing_support::clearPixel) continue;
          ASSERT_EQ(shot->at(5 + f.x + c, 8 + f.y + row), colour) << c << ", " << row;
        }
      }
    }
  }
  // The twin walks in another room: the hero's colour is on screen once, in his figure.
  const auto heroBody =
      std::count(figures[2].begin(), figures[2].end(), testing_support::figure::heroBody);
  EXPECT_EQ(std::count(f1.pixels.begin(), f1.pixels.end(), testing_support::figure::heroBody),
            heroBody);
  // Frame 1 shows "T" (at x + 5) and "G"; frame 8 the whole "The Hero" from (17, 11) and
  // "Gandalf" from (69, 27), whose "G" has ink in its first column from its second row.
  struct Pixel {
    const image::IndexedImage& shot;
    int x, y;
    uint8_t colour;
  };
  const Pixel pixels[] = {
      {f1, 37, 11, 2}, {f1, 41, 11, 2}, {f1, 36, 11, 0}, {f1, 36, 10, 8},
      {f1, 86, 27, 9}, {f8, 17, 11, 2}, {f8, 16, 11, 0}, {f8, 16, 10, 8},
      {f8, 17, 10, 0}, {f8, 69, 28, 9}, {f8, 68, 28, 0},
  };
  for (const Pixel& p : pixels) {
    SCOPED_TRACE(testing::Message() << (&p.shot == &f1 ? "frame 1" : "frame 8") << " at (" << p.x
                                    << ", " << p.y << ")");
    EXPECT_EQ(p.shot.at(p.x, p.y), p.colour);
  }
  EXPECT_NE(f1.at(17, 11), 2);  // not revealed yet
}

// The program's report stays exactly what it is on standard output; a line on standard error
// says what it means for this run.
TEST_F(HeadlessGame, ALevelFileThatCannotBeReadIsReportedAndExplained) {
  struct Case {
    const char* what;
    std::string setUp;  // shell commands in the level's folder
    std::string options;
    int code;
    std::string report;
    std::string explanation;
  };
  const Case cases[] = {
      {"missing", "rm EDITOR.DAT", "", 2, "Runtime error 2 at 1200:0031.\r\n",
       // Run from the build tree, the game has no installation's folder to look in.
       "tarnbel: there is no EDITOR.DAT in any of the current folder, " + dir.path().string() +
           "/home/tarnbel, " + dir.path().string() +
           "/share/tarnbel (--data DIR reads the data files from DIR)\n"},
      {"no such folder", "", "--data nowhere", 3, "Runtime error 3 at 1200:0031.\r\n",
       "tarnbel: the folder nowhere does not exist, so EDITOR.DAT could not be read from it\n"},
      {"a FIFO, which would block the open", "rm EDITOR.DAT && mkfifo EDITOR.DAT", "", 5,
       "Runtime error 5 at 1200:0031.\r\n",
       "tarnbel: EDITOR.DAT in the current folder is a FIFO, not a file: the game reads its data "
       "from regular files only\n"},
      {"short", "head -c 5000 EDITOR.DAT > short && mv short EDITOR.DAT", "", 100,
       "Runtime error 100 at 1200:0073.\r\n",
       "tarnbel: EDITOR.DAT in the current folder is 5000 bytes, shorter than the 94576 bytes of "
       "a level (palette, tiles and map)\n"},
      {"the sprite library renamed",
       "mkdir -p s && " + std::string(TEST_SPRITES_EXE) + " s && mv s/SPRITELIB.DAT EDITOR.DAT", "",
       100, "Runtime error 100 at 1200:0073.\r\n",
       "tarnbel: EDITOR.DAT in the current folder is a sprite library ("},
      {"a file given as the data folder", "", "--data EDITOR.DAT", 2,
       "Runtime error 2 at 1200:0031.\r\n",
       "tarnbel: --data EDITOR.DAT is a file, not a folder: give the folder that holds EDITOR.DAT "
       "and SPRITELIB.DAT\n"},
      // The design reads any 94576 bytes as a level: a map renamed plays, and is named.
      {"a map renamed",
       "{ echo '<?xml version=\"1.0\"?>'; echo '<map width=\"260\">'; head -c 100000 /dev/zero | "
       "tr '\\0' 1; } > EDITOR.DAT",
       "", 0, "Thank you for using Tarnbel\r\n",
       "tarnbel: EDITOR.DAT in the current folder is a Tiled map, not a level file; to make a "
       "level of it: tarnbel-assets pack-level WORLD.tmx -o EDITOR.DAT (the game plays its first "
       "94576 bytes as a level all the same)\n" +
           e2e::noFiguresWarning},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh level each time; a FIFO left by a case would block the generator's write.
    std::filesystem::remove(dir.path() / "EDITOR.DAT");
    ASSERT_EQ(runCommand(std::string(TEST_LEVEL_EXE) + " " + dir.path().string()).exitCode, 0);
    if (!c.setUp.empty()) {
      ASSERT_EQ(runCommand("cd " + dir.path().string() + " && " + c.setUp).exitCode, 0);
    }
    // The places the game looks in besides the current folder, all empty here.
    const Result r =
        runCommand("cd " + dir.path().string() + " && { XDG_DATA_HOME=" + dir.path().string() +
                   "/home XDG_DATA_DIRS=" + dir.path().string() + "/share " + TARNBEL_EXE +
                   " --headless --frames 3 " + c.options + " 2>err.txt; }");
    EXPECT_EQ(r.exitCode, c.code);
    EXPECT_EQ(r.output, c.report);
    std::ifstream err(dir.path() / "err.txt");
    std::string said((std::istreambuf_iterator<char>(err)), {});
    // The current folder, found by the search with a level in it, is named first; a folder
    // given, or none found (no level, a FIFO), is not.
    const std::string playing = e2e::playingLine("", dir.path().string());
    if (c.options.empty() && std::filesystem::is_regular_file(dir.path() / "EDITOR.DAT")) {
      EXPECT_EQ(said.substr(0, playing.size()), playing);
      said.erase(0, playing.size());
    }
    EXPECT_EQ(said.substr(0, c.explanation.size()), c.explanation);
    EXPECT_EQ(said.back(), '\n');
  }
}

// A replay alone ends replayEndSeconds after its last event, with the Escape a player would
// press, recorded as such (one with its own Escape ends there: see the next case).
TEST_F(HeadlessGame, AReplayWithoutFramesEndsFiveSecondsAfterItsLastEvent) {
  struct Case {
    const char* recording;
    uint32_t escapeTick;
  };
  const Case cases[] = {
      {"tarnbel-input 1\n0 key 0x50\n40 key 0xD0\n", 540},
      {"tarnbel-input 1\n", 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.recording);
    std::ofstream(dir.path() / "in.txt") << c.recording;
    const Result r = tarnbel("--headless --replay in.txt --record out.txt");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    std::ifstream rec(dir.path() / "out.txt");
    const std::string recorded((std::istreambuf_iterator<char>(rec)), {});
    std::ostringstream escape;
    escape << '\n' << c.escapeTick << " key 0x01\n";
    EXPECT_NE(recorded.find(escape.str()), std::string::npos) << recorded;
  }
}

TEST_F(HeadlessGame, AWorldFileTheGameCannotPlayIsExplained) {
  struct Case {
    const char* what;
    std::string setUp;  // shell commands in the level's folder
    std::string explanation;
  };
  const Case cases[] = {
      {"another file", "echo hello > WORLD.DAT",
       "tarnbel: WORLD.DAT in the current folder is not a world this game can play: at byte 0: "
       "not a world file"},
      {"a newer version, in lower case", "printf 'TBWORLD\\032\\003\\000' > world.dat",
       "tarnbel: WORLD.DAT in the current folder is not a world this game can play: at byte 8: "
       "version 3 is not one this program reads"},
      {"a folder", "mkdir WORLD.DAT",
       "tarnbel: WORLD.DAT in the current folder is not a world this game can play: it could "
       "not be opened (DOS error 5)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(
        runCommand("cd " + dir.path().string() + " && rm -rf WORLD.DAT world.dat && " + c.setUp)
            .exitCode,
        0);
    const Result r = tarnbel("--headless --frames 3");
    EXPECT_EQ(r.exitCode, 65);
    // The explanation alone, after the warning of the folder's missing library: the game never
    // started, so it bids no farewell.
    const std::string said =
        e2e::playingLine("", dir.path().string()) + e2e::noFiguresWarning + c.explanation;
    EXPECT_EQ(r.output.substr(0, said.size()), said) << r.output;
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 3) << r.output;
  }
}

// A world whose actors use sprites the library lacks plays on, and says whose they are: the
// Lanterns with a library of the hero's block alone.
TEST_F(HeadlessGame, ActorsDrawnFromSpritesTheLibraryLacksAreNamedAndTheGamePlaysOn) {
  const std::filesystem::path lanterns = std::filesystem::path(BUILD_DIR) / "worlds/lanterns";
  const std::filesystem::path world = dir.path() / "short";
  std::filesystem::create_directory(world);
  for (const char* file : {"EDITOR.DAT", "WORLD.DAT"})
    std::filesystem::copy_file(lanterns / file, world / file);
  const std::vector<testing_support::SpritePicture> figures = testing_support::testFigures();
  testing_support::writeFile(
      world / "SPRITELIB.DAT",
      testing_support::encodeSpriteLibrary(
          std::vector<testing_support::SpritePicture>(figures.begin(), figures.begin() + 13)));
  const Result r = tarnbel("--data short --headless --frames 20");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  const std::string farewell = "Thank you for using Tarnbel\r\n";
  ASSERT_GE(r.output.size(), farewell.size());
  EXPECT_EQ(r.output.substr(r.output.size() - farewell.size()), farewell) << r.output;
  EXPECT_NE(r.output.find("tarnbel: WORLD.DAT in the folder short: actor 2 \"the harbourmaster\" "
                          "is drawn from sprites 13 to 24, which SPRITELIB.DAT lacks (it holds "
                          "0 to 12): it will not be seen\n"),
            std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("(the boomerang) is drawn from sprites 25 to 27"), std::string::npos)
      << r.output;
  // The lamplighter and the cat are drawn from 1 to 12, which the library holds.
  EXPECT_EQ(r.output.find("the lamplighter"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("the cat"), std::string::npos) << r.output;
}

TEST_F(HeadlessGame, AClosedStandardOutputKeepsTheExitCode) {
  const Result r = runCommand("cd " + dir.path().string() +
                              " && bash -c 'set -o pipefail; " TARNBEL_EXE
                              " --headless --data nowhere --frames 2 2>/dev/null | true'");
  EXPECT_EQ(r.exitCode, 3);  // the folder's DOS error, not a broken pipe's 141
}

TEST_F(HeadlessGame, AnOutputThatWouldOverwriteAnInputIsRefused) {
  std::ofstream(dir.path() / "r.txt") << "tarnbel-input 1\n0 key 0x48\n";
  const Result replay = tarnbel("--headless --frames 3 --replay r.txt --record r.txt");
  EXPECT_EQ(replay.exitCode, 2);
  EXPECT_NE(replay.output.find("--record r.txt is the --replay recording"), std::string::npos)
      << replay.output;
  std::ifstream kept(dir.path() / "r.txt");
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), {}),
            "tarnbel-input 1\n0 key 0x48\n");
  const Result level = tarnbel("--headless --frames 3 --screenshot 1:EDITOR.DAT");
  EXPECT_EQ(level.exitCode, 2);
  EXPECT_EQ(std::filesystem::file_size(dir.path() / "EDITOR.DAT"), 94576u);
}

TEST_F(HeadlessGame, AScreenshotOfAFrameNeverReachedIsAnError) {
  const Result r = tarnbel("--headless --frames 3 --screenshot 2:a.png --screenshot 9:b.png");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.output.find("--screenshot 9:b.png was not written: the run ended after frame 3"),
            std::string::npos)
      << r.output;
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "a.png"));
}

// ./play builds the release preset and runs its game where the user stands.
TEST_F(HeadlessGame, PlayTakesPathsFromWhereItIsRun) {
  if (!PLAY_BUILDS_THIS) GTEST_SKIP() << "./play builds build/release, not this build";
  ASSERT_EQ(
      runCommand("cd " + dir.path().string() + " && mkdir world shots && mv *.DAT world/").exitCode,
      0);
  const Result r = runCommand("cd " + dir.path().string() + " && { " + PLAY_SCRIPT +
                              " --data world --headless --frames 3 --screenshot 3:shots/x.png "
                              "2>/dev/null; }");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(r.output, "Thank you for using Tarnbel\r\n");
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "shots" / "x.png"));
  // A world played from its sources takes no data folder from ./play, which --world refuses.
  const Result world = runCommand("cd " + dir.path().string() + " && cp -r " + TARNBEL_ASSETS_DIR +
                                  "/worlds/lanterns w && { " + PLAY_SCRIPT +
                                  " --world w --headless --frames 3 2>/dev/null; }");
  EXPECT_EQ(world.exitCode, 0) << world.output;
  EXPECT_EQ(world.output, "Thank you for using Tarnbel\r\n");
}

// What ./play builds, the play target, is what a game needs and nothing of ./check's: Ninja's
// commands for it write the game, its video module, the tool and the data, and no test,
// benchmark or fuzz target.
TEST(PlayTarget, BuildsTheGameTheToolAndTheDataAlone) {
  if (!e2e::onPath("ninja")) GTEST_SKIP() << "ninja is missing";
  const Result r = runCommand("ninja -C " BUILD_DIR " -t commands play");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  std::set<std::string> written;
  std::istringstream commands(r.output);
  for (std::string line; std::getline(commands, line);) {
    std::istringstream words(line);
    for (std::string word, last; words >> word; last = word)
      if (last == "-o" && !word.ends_with(".o")) written.insert(word);
  }
  const std::string build = BUILD_DIR;
  for (const std::string& wanted :
       {std::string("src/app/tarnbel"), std::string("src/app/tarnbel-video.so"),
        std::string("tools/tarnbel-assets"), build + "/data/EDITOR.DAT",
        build + "/data/SPRITELIB.DAT", build + "/worlds/lanterns/WORLD.DAT"})
    EXPECT_EQ(written.count(wanted), 1u) << wanted << " is not built by the play target";
  for (const std::string& w : written) {
    // Within the build directory: its own path may hold any of the names (a checkout in a
    // folder whose name ends in "-bench").
    const std::string inBuild = w.starts_with(build + "/") ? w.substr(build.size() + 1) : w;
    for (const char* folder : {"tests/", "bench/", "fuzz/"})
      EXPECT_EQ(inBuild.find(folder), std::string::npos) << "the play target builds " << w;
  }
}

TEST_F(HeadlessGame, DataDirectoryOption) {
  const Result r = runCommand(std::string(TARNBEL_EXE) + " --data " + dir.path().string() +
                              " --headless --frames 1");
  EXPECT_EQ(r.exitCode, 0) << r.output;
}

TEST_F(HeadlessGame, ReplayEndsWithEscapeAndRecordingRoundTrips) {
  {
    std::ofstream rec(dir.path() / "in.txt");
    rec << "tarnbel-input 1\n0 key 0x48\n12 key 0xC8\n30 key 0x01\n";
  }
  Result r = tarnbel("--headless --replay in.txt --record out.txt");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  std::ifstream rec(dir.path() / "out.txt");
  const std::string recorded((std::istreambuf_iterator<char>(rec)), {});
  EXPECT_EQ(recorded, "tarnbel-input 1\n0 key 0x48\n12 key 0xC8\n30 key 0x01\n");
}

// A key pressed and released within one tick (a synthetic tap) reaches the game on whichever
// tick of a frame's wait it falls: the release waits until the frame after the press has been
// presented. Frame n's wait takes ticks 4n - 3 to 4n, and Escape is tested at its end. The
// recording holds the input as the machine got it: the game ended before the release was due.
TEST_F(HeadlessGame, EscapeTappedOnOneTickEndsTheRunOnEveryTickOfAFrame) {
  for (uint32_t tick = 16; tick <= 23; ++tick) {
    SCOPED_TRACE(tick);
    const std::string press = std::to_string(tick) + " key 0x01\n";
    std::ofstream(dir.path() / "tap.txt") << "tarnbel-input 1\n" << press << tick << " key 0x81\n";
    const Result r =
        tarnbel("--headless --replay tap.txt --record out.txt --frames 30 --screenshot 30:s.png");
    EXPECT_EQ(r.exitCode, 1) << r.output;
    const std::string ended = "the run ended after frame " + std::to_string((tick + 3) / 4) + "\n";
    EXPECT_NE(r.output.find(ended), std::string::npos) << r.output;
    std::ifstream rec(dir.path() / "out.txt");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(rec)), {}), "tarnbel-input 1\n" + press);
    const Result again = tarnbel("--headless --replay out.txt --frames 30 --screenshot 30:s.png");
    EXPECT_NE(again.output.find(ended), std::string::npos) << again.output;
  }
}

// An arrow tapped on one tick moves the hero one step, as an arrow held for exactly one
// frame's look does, and not two; the recording of the tap replays to the same picture.
TEST_F(HeadlessGame, AnArrowTappedOnOneTickMovesTheHeroOneStep) {
  // The picture of frame 12 after `events`, with the run's recording left in `recorded`.
  std::string recorded;
  const auto shot = [&](const std::string& events) {
    std::ofstream(dir.path() / "in.txt") << "tarnbel-input 1\n" << events;
    const Result r =
        tarnbel("--headless --replay in.txt --record out.txt --frames 12 --screenshot 12:s.png");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    std::ifstream rec(dir.path() / "out.txt");
    recorded.assign(std::istreambuf_iterator<char>(rec), {});
    return image::readPng((dir.path() / "s.png").string()).pixels;
  };
  const auto unmoved = shot("");
  // Right down when frame 5's actors look, up before frame 6's: one step.
  const auto oneStep = shot("16 key 0x4D\n17 key 0xCD\n");
  const auto twoSteps = shot("16 key 0x4D\n21 key 0xCD\n");
  ASSERT_NE(oneStep, unmoved);
  ASSERT_NE(oneStep, twoSteps);
  for (uint32_t tick = 16; tick <= 23; ++tick) {
    SCOPED_TRACE(tick);
    const std::string t = std::to_string(tick);
    EXPECT_EQ(shot(t + " key 0x4D\n" + t + " key 0xCD\n"), oneStep);
    // The release reached the machine on the first tick of the next frame's wait.
    const std::string reached =
        t + " key 0x4D\n" + std::to_string((tick + 3) / 4 * 4 + 1) + " key 0xCD\n";
    EXPECT_EQ(recorded, "tarnbel-input 1\n" + reached);
    EXPECT_EQ(shot(reached), oneStep);
  }
}

TEST_F(HeadlessGame, UsageErrors) {
  struct Case {
    const char* args;
    int exitCode;
    const char* says;
  };
  const Case cases[] = {
      {"--bogus", 2, "usage: tarnbel"},
      {"--headless --replay missing.txt", 2, "missing.txt"},
      {"--headless --scale 2", 2, "there is none with --headless"},
      {"--headless --wav w.wav", 2, "--headless needs an end: --frames N, or --replay FILE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const Result r = tarnbel(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
  }
  {
    std::ofstream bad(dir.path() / "bad.txt");
    bad << "tarnbel-input 1\n3 key 0x1G\n";
  }
  const Result r = tarnbel("--headless --replay bad.txt");
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.output.find("bad.txt:2:"), std::string::npos) << r.output;
  // Without a display there is no window, and the message says what to do.
  // Without a display: SDL's X11 driver fails, and left to itself SDL falls back to drawing
  // nowhere, which would leave the game running unseen. Both say so and end.
  for (const char* driver : {"SDL_VIDEODRIVER=x11", "-u SDL_VIDEODRIVER"}) {
    SCOPED_TRACE(driver);
    const Result noDisplay =
        runCommand("cd " + dir.path().string() + " && env -u DISPLAY -u WAYLAND_DISPLAY " + driver +
                   " timeout 30 " + TARNBEL_EXE + " --frames 3");
    EXPECT_EQ(noDisplay.exitCode, 1);
    EXPECT_NE(noDisplay.output.find("--headless runs without one"), std::string::npos)
        << noDisplay.output;
  }
}

TEST_F(HeadlessGame, HelpAndVersion) {
  EXPECT_EQ(tarnbel("--help").exitCode, 0);
  EXPECT_NE(tarnbel("--help").output.find("--screenshot N:FILE"), std::string::npos);
  EXPECT_EQ(tarnbel("--version").output.rfind("tarnbel ", 0), 0u);
}

// "Make your own world" run from a checkout as the README writes it: every command block that
// uses the build tree, in order, in a folder whose build/release is this build. Unpacking the
// demo and packing it unchanged gives the demo's data back, and the world plays.
TEST(Readme, AWorldIsMadeFromACheckoutAsItsCommandsSay) {
  std::ifstream readme(README_FILE);
  ASSERT_TRUE(readme) << README_FILE;
  std::vector<std::string> blocks;
  bool inSection = false;
  bool inBlock = false;
  for (std::string line; std::getline(readme, line);) {
    if (line.rfind("## ", 0) == 0) inSection = line == "## Make your own world";
    // A list item's code block is indented by 7 spaces.
    const bool code = inSection && line.rfind("       ", 0) == 0;
    if (code && !inBlock) blocks.emplace_back();
    if (code) blocks.back() += line.substr(7) + "\n";
    inBlock = code;
  }
  std::erase_if(blocks,
                [](const std::string& b) { return b.find("build/release/") == std::string::npos; });
  ASSERT_EQ(blocks.size(), 3u) << "the checkout's commands to unpack, pack and play were not found";
  testing_support::TempDir dir;
  std::filesystem::create_directory(dir.path() / "build");
  std::filesystem::create_directory_symlink(BUILD_DIR, dir.path() / "build" / "release");
  for (const std::string& block : blocks) {
    SCOPED_TRACE(block);
    std::ofstream(dir.path() / "step.sh") << "set -euo pipefail\n" << block;
    const Result r = runCommand("cd " + dir.path().string() + " && timeout 120 bash step.sh");
    ASSERT_EQ(r.exitCode, 0) << r.output;
  }
  const std::filesystem::path data = std::filesystem::path(BUILD_DIR) / "data";
  for (const char* file : {"EDITOR.DAT", "SPRITELIB.DAT"})
    EXPECT_EQ(runCommand("cmp " + (dir.path() / "myworld/data" / file).string() + " " +
                         (data / file).string())
                  .exitCode,
              0)
        << file;
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "myworld/data/WORLD.DAT"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "shot.png"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "music.wav"));
}

// Every exit code of the README's table is told by --help too, where a player looks first.
TEST_F(HeadlessGame, HelpTellsEveryExitCodeOfTheReadme) {
  std::ifstream readme(README_FILE);
  ASSERT_TRUE(readme) << README_FILE;
  std::vector<std::string> codes;
  bool inTable = false;
  for (std::string line; std::getline(readme, line);) {
    if (line == "| code | meaning |") inTable = true;
    if (!inTable || line.rfind("| ", 0) != 0) {
      if (inTable && !codes.empty()) break;
      continue;
    }
    // "| 4, 5 | ..." names two codes; the header and the rule hold no digit.
    std::istringstream cell(line.substr(2, line.find(" |", 2) - 2));
    for (std::string code; std::getline(cell, code, ',');) {
      code.erase(0, code.find_first_not_of(' '));
      if (!code.empty() && std::isdigit(static_cast<unsigned char>(code[0]))) codes.push_back(code);
    }
  }
  ASSERT_GE(codes.size(), 5u) << "the README's exit code table was not found";
  const std::string help = tarnbel("--help").output;
  const std::string told = help.substr(help.find("Exit codes:"));
  for (const std::string& code : codes) {
    const bool found = told.find(" " + code + " ") != std::string::npos ||
                       told.find(" " + code + "\n") != std::string::npos;
    EXPECT_TRUE(found) << "--help does not tell exit code " << code << ":\n" << told;
  }
}

}  // namespace

namespace {

// A headless run long before its end stops on SIGINT or SIGTERM as Escape stops it, and
// records that Escape so that its replay ends the same way.
TEST(HeadlessSignals, SigintAndSigtermEndTheGameAsEscapeDoes) {
  for (int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    testing_support::TempDir dir;
    ASSERT_EQ(e2e::runCommand(std::string(TEST_LEVEL_EXE) + " " + dir.path().string()).exitCode, 0);
    const pid_t game =
        e2e::startCommand("cd " + dir.path().string() + " && exec " + TARNBEL_EXE +
                          " --headless --frames 4000000000 --record rec.txt >out.txt 2>&1");
    ASSERT_GT(game, 0);
    // Should an assertion below end the case early, the game does not run on.
    struct KillOnExit {
      pid_t pid;
      ~KillOnExit() {
        if (pid > 0 && kill(pid, SIGKILL) == 0) e2e::waitForExit(pid);
      }
    } guard{game};
    // The game has taken the signal once its mask of caught signals says so.
    auto started = [&] {
      std::ifstream status("/proc/" + std::to_string(game) + "/status");
      for (std::string line; std::getline(status, line);) {
        if (line.rfind("SigCgt:", 0) != 0) continue;
        const unsigned long long caught = std::stoull(line.substr(7), nullptr, 16);
        return (caught >> (signal - 1) & 1) != 0;
      }
      return false;
    };
    for (int i = 0; i < 3000 && !started(); ++i) usleep(10000);
    ASSERT_TRUE(started());
    usleep(100000);  // headless time runs as fast as it can: by now many frames have gone
    kill(game, signal);
    EXPECT_EQ(e2e::waitForExit(game), 0);
    guard.pid = -1;
    std::ifstream out(dir.path() / "out.txt");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(out)), {}),
              e2e::playingLine("", dir.path().string()) + e2e::noFiguresWarning +
                  "Thank you for using Tarnbel\r\n");
    std::ifstream rec(dir.path() / "rec.txt");
    const std::string recording((std::istreambuf_iterator<char>(rec)), {});
    EXPECT_NE(recording.find(" key 0x01\n"), std::string::npos) << recording;
  }
}

}  // namespace
