// End to end: the real tarnbel executable in a real window, under Xvfb, driven with xdotool.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "e2e/process.h"
#include "image/png.h"
#include "support/sound.h"
#include "support/test_level.h"

namespace {

using e2e::Result;
using e2e::runCommand;

std::string readText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// A binary PPM as ImageMagick writes it: "P6", width, height, 255, then RGB bytes.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  image::Rgb at(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

Picture readPpm(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int max = 0;
  Picture p;
  in >> magic >> p.width >> p.height >> max;
  in.get();
  if (magic != "P6" || max != 255) return {};
  p.rgb.resize(static_cast<std::size_t>(p.width) * p.height * 3);
  in.read(reinterpret_cast<char*>(p.rgb.data()), static_cast<std::streamsize>(p.rgb.size()));
  return p;
}

// The key bytes of a recording, in order, with the ticks checked to run forwards.
std::vector<std::string> recordedKeys(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  std::vector<std::string> keys;
  long lastTick = -1;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    long tick = 0;
    std::string kind, value;
    if (!(words >> tick >> kind >> value) || kind != "key") continue;
    EXPECT_GE(tick, lastTick) << line;
    lastTick = tick;
    keys.push_back(value);
  }
  return keys;
}

class DesktopGame : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool", "import", "convert"}) {
      if (!e2e::onPath(tool)) {
        GTEST_SKIP() << tool
                     << " is not installed, so the game cannot be shown in a real window here; "
                     << "scripts/setup.sh installs xvfb, xdotool and imagemagick";
      }
    }
    ASSERT_EQ(runCommand(std::string(TEST_LEVEL_EXE) + " " + dir.path().string()).exitCode, 0);
    startXvfb();
  }

  void TearDown() override {
    if (game > 0) {
      kill(game, SIGKILL);
      e2e::waitForExit(game);
    }
    if (xvfb > 0) {
      kill(xvfb, SIGTERM);
      e2e::waitForExit(xvfb);
    }
  }

  // Xvfb picks a free display and writes its number on the pipe once it accepts clients. Two
  // servers starting at once on one machine can both pick the same display, and the loser
  // ends with "server already running": it is started again, up to a few times.
  void startXvfb() {
    for (int attempt = 0; attempt < 5 && display.empty(); ++attempt) {
      if (attempt > 0) {
        e2e::waitForExit(xvfb);
        usleep(200'000);
      }
      display = tryStartXvfb();
    }
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";
  }

  std::string tryStartXvfb() {
    int fds[2];
    if (pipe(fds) != 0) return "";
    xvfb = fork();
    if (xvfb == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
             "tcp", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    return number.empty() ? "" : ":" + number;
  }

  std::string inDisplay(const std::string& command) const {
    return "env DISPLAY=" + display + " " + command;
  }
  Result x(const std::string& command) const { return runCommand(inDisplay(command)); }

  void startGame(const std::string& args, const std::string& audio = "SDL_AUDIODRIVER=dummy") {
    game = e2e::startCommand("cd " + dir.path().string() + " && exec " +
                             inDisplay(audio + " LSAN_OPTIONS=suppressions=" LSAN_SUPPRESSIONS " " +
                                       std::string(TARNBEL_EXE) + " " + args) +
                             " >out.txt 2>err.txt");
    // Bounded so that a game that dies before its window fails the test instead of hanging it.
    const Result found = x("timeout 30 xdotool search --sync --name '^Tarnbel$'");
    ASSERT_EQ(found.exitCode, 0) << "no window; the game said: "
                                 << readText(dir.path() / "err.txt");
    window = found.output.substr(0, found.output.find('\n'));
  }

  int endGame() {
    const int code = e2e::waitForExit(game);
    game = -1;
    return code;
  }

  // The recording so far: while the game runs it is written beside rec.txt, under a hidden
  // temporary name (the only one there until the screenshot's frame), and renamed to rec.txt
  // when the game ends.
  std::string recordingSoFar() const {
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      if (entry.path().filename().string().rfind(".tarnbel-", 0) == 0)
        return readText(entry.path());
    }
    return readText(dir.path() / "rec.txt");
  }

  // Waits until the recording holds `count` key lines: the game has taken them at a tick, so
  // it has also presented its first frame.
  void waitForRecordedKeys(std::size_t count) {
    for (int i = 0; i < 3000 && recordedKeys(recordingSoFar()).size() < count; ++i) usleep(10000);
    ASSERT_GE(recordedKeys(recordingSoFar()).size(), count) << recordingSoFar();
  }

  testing_support::TempDir dir;
  pid_t xvfb = -1;
  pid_t game = -1;
  std::string display;
  std::string window;
};

TEST_F(DesktopGame, WindowShowsTheFrameTakesKeysAndEndsWithEscape) {
  ASSERT_EQ(runCommand("cd " + dir.path().string() + " && " + TARNBEL_EXE +
                       " --headless --frames 2 --screenshot 2:ref.png")
                .exitCode,
            0);
  // Frame 150 comes six seconds in, well after the keys below; the window's own screenshot
  // of it is compared with the headless replay of the recording.
  constexpr int laterFrame = 150;
  ASSERT_NO_FATAL_FAILURE(startGame("--scale 2 --record rec.txt --screenshot " +
                                    std::to_string(laterFrame) + ":desk.png"));
  ASSERT_EQ(x("xdotool windowfocus --sync " + window).exitCode, 0);
  // Cursor-block Right (extended), held long enough for the hero to walk, and the letter A,
  // each pressed and released.
  ASSERT_EQ(x("xdotool keydown Right sleep 0.5 keyup Right keydown a sleep 0.1 keyup a").exitCode,
            0);
  ASSERT_NO_FATAL_FAILURE(waitForRecordedKeys(6));

  ASSERT_EQ(x("import -window root " + (dir.path() / "root.png").string()).exitCode, 0);
  const Result geometry = x("xdotool getwindowgeometry " + window);
  int left = 0, top = 0, width = 0, height = 0;
  const std::size_t pos = geometry.output.find("Position: ");
  const std::size_t size = geometry.output.find("Geometry: ");
  ASSERT_NE(pos, std::string::npos) << geometry.output;
  ASSERT_NE(size, std::string::npos) << geometry.output;
  std::sscanf(geometry.output.c_str() + pos, "Position: %d,%d", &left, &top);
  std::sscanf(geometry.output.c_str() + size, "Geometry: %dx%d", &width, &height);
  EXPECT_EQ(width, 640);  // scale 2 of 320 x 240: 4:3 by default
  EXPECT_EQ(height, 480);
  const std::string crop = std::to_string(width) + "x" + std::to_string(height) + "+" +
                           std::to_string(left) + "+" + std::to_string(top);
  ASSERT_EQ(runCommand("convert " + (dir.path() / "root.png").string() + " -crop " + crop +
                       " +repage " + (dir.path() / "win.ppm").string())
                .exitCode,
            0);
  const Picture shown = readPpm(dir.path() / "win.ppm");
  ASSERT_EQ(shown.width, 640);
  ASSERT_EQ(shown.height, 480);

  // The window shows the frame the headless host renders, through the same palette: the
  // margin and the middle of every cell of the room view below the rows where the actors and
  // their labels stand in the first seconds (the window shows a later frame than the
  // reference, and they move and reveal their labels from frame to frame).
  const image::IndexedImage ref = image::readPng((dir.path() / "ref.png").string());
  std::vector<std::pair<int, int>> points = {{0, 0}, {319, 199}, {2, 100}, {300, 4}};
  for (int r = 4; r < 11; ++r) {
    for (int c = 0; c < 13; ++c) points.push_back({5 + 16 * c + 8, 8 + 16 * r + 8});
  }
  for (const auto& [vx, vy] : points) {
    SCOPED_TRACE(testing::Message() << "frame pixel " << vx << "," << vy);
    EXPECT_EQ(shown.at(vx * 2 + 1, vy * 480 / 200 + 1), ref.palette[ref.at(vx, vy)]);
  }

  for (int i = 0; i < 3000 && !std::filesystem::exists(dir.path() / "desk.png"); ++i) usleep(10000);
  ASSERT_TRUE(std::filesystem::exists(dir.path() / "desk.png")) << "frame 150 never came";

  // Held until the game has gone: a press released within one frame is not seen.
  ASSERT_EQ(x("xdotool keydown Escape").exitCode, 0);
  EXPECT_EQ(endGame(), 0) << readText(dir.path() / "err.txt");
  x("xdotool keyup Escape");
  EXPECT_EQ(readText(dir.path() / "out.txt"), "Thank you for using Tarnbel\r\n");

  // Every byte reached the game at a tick, with the prefix of the extended key.
  const std::string recording = readText(dir.path() / "rec.txt");
  std::vector<std::string> keys = recordedKeys(recording);
  EXPECT_EQ(keys,
            (std::vector<std::string>{"0xE0", "0x4D", "0xE0", "0xCD", "0x1E", "0x9E", "0x01"}))
      << recording;

  // The keys came before the frame compared below.
  std::istringstream lines(recording);
  for (std::string line; std::getline(lines, line);) {
    if (line.find(" key 0x01") == std::string::npos && line.find(" key ") != std::string::npos) {
      EXPECT_LT(std::stol(line), laterFrame * 4) << line;
    }
  }

  // The recording plays back headless to the same frame and ends itself with its Escape; the
  // hero's walk shows in that frame, unlike in a run without input.
  const std::string shot = std::to_string(laterFrame) + ":";
  const Result replay =
      runCommand("cd " + dir.path().string() + " && timeout 60 " + TARNBEL_EXE +
                 " --headless --replay rec.txt --screenshot " + shot + "replay.png");
  EXPECT_EQ(replay.exitCode, 0) << replay.output;
  EXPECT_EQ(replay.output, e2e::playingLine("", dir.path().string()) + e2e::noFiguresWarning +
                               "Thank you for using Tarnbel\r\n");
  ASSERT_EQ(
      runCommand("cd " + dir.path().string() + " && " + TARNBEL_EXE + " --headless --frames " +
                 std::to_string(laterFrame) + " --screenshot " + shot + "still.png")
          .exitCode,
      0);
  const auto desk = image::readPng((dir.path() / "desk.png").string()).pixels;
  EXPECT_EQ(image::readPng((dir.path() / "replay.png").string()).pixels, desk);
  EXPECT_NE(image::readPng((dir.path() / "still.png").string()).pixels, desk);
}

// The window keeps a save when its player leaves with Escape, without the Escape; the window
// and a headless run continue it to the frames of the session played on as if never left.
TEST_F(DesktopGame, TheWindowsSaveContinuesWhereThePlayerLeft) {
  const std::string home = "XDG_DATA_HOME=" + (dir.path() / "home").string();
  const std::string audio = "SDL_AUDIODRIVER=dummy " + home;
  ASSERT_NO_FATAL_FAILURE(startGame("--scale 1 --record rec.txt", audio));
  ASSERT_EQ(x("xdotool windowfocus --sync " + window).exitCode, 0);
  ASSERT_EQ(x("xdotool keydown Right sleep 0.5 keyup Right").exitCode, 0);
  ASSERT_NO_FATAL_FAILURE(waitForRecordedKeys(4));
  ASSERT_EQ(x("xdotool keydown Escape").exitCode, 0);
  EXPECT_EQ(endGame(), 0) << readText(dir.path() / "err.txt");
  x("xdotool keyup Escape");

  const std::filesystem::path saves = dir.path() / "home" / "tarnbel" / "saves";
  ASSERT_TRUE(std::filesystem::exists(saves)) << readText(dir.path() / "err.txt");
  std::vector<std::filesystem::path> found;
  for (const auto& entry : std::filesystem::directory_iterator(saves))
    found.push_back(entry.path());
  ASSERT_EQ(found.size(), 1u);
  // The save is the recording without the Escape that ended it.
  const std::string save = readText(found.front());
  std::string played;
  std::istringstream recorded(readText(dir.path() / "rec.txt"));
  for (std::string line; std::getline(recorded, line);)
    if (line.find(" key 0x01") == std::string::npos) played += line + "\n";
  const std::size_t input = save.find("tarnbel-input 1\n");
  ASSERT_NE(input, std::string::npos) << save;
  EXPECT_EQ(save.substr(input), played);
  {
    std::ofstream out(dir.path() / "on.txt");
    out << played;
  }
  const uint32_t tick = static_cast<uint32_t>(std::stoul(save.substr(save.find("\ntick ") + 6)));
  const int later = static_cast<int>(tick / 4) + 60;  // well after the save, at 4 ticks a frame
  const std::string shot = std::to_string(later) + ":";
  const std::string frames = " --frames " + std::to_string(later) + " --screenshot " + shot;
  const auto headless = [&](const std::string& args) {
    return runCommand("cd " + dir.path().string() + " && " + home + " timeout 60 " + TARNBEL_EXE +
                      " --headless" + args);
  };
  const Result whole = headless(" --replay on.txt" + frames + "whole.png");
  ASSERT_EQ(whole.exitCode, 0) << whole.output;
  const Result continued = headless(" --continue" + frames + "continued.png");
  ASSERT_EQ(continued.exitCode, 0) << continued.output;
  const auto expected = image::readPng((dir.path() / "whole.png").string()).pixels;
  EXPECT_EQ(image::readPng((dir.path() / "continued.png").string()).pixels, expected);

  // The window goes on from it too, caught up at once.
  ASSERT_NO_FATAL_FAILURE(
      startGame("--scale 1 --continue --screenshot " + shot + "window.png", audio));
  for (int i = 0; i < 3000 && !std::filesystem::exists(dir.path() / "window.png"); ++i)
    usleep(10000);
  ASSERT_TRUE(std::filesystem::exists(dir.path() / "window.png")) << "the frame never came";
  ASSERT_EQ(x("xdotool windowfocus --sync " + window).exitCode, 0);
  ASSERT_EQ(x("xdotool keydown Escape").exitCode, 0);
  EXPECT_EQ(endGame(), 0) << readText(dir.path() / "err.txt");
  x("xdotool keyup Escape");
  EXPECT_EQ(image::readPng((dir.path() / "window.png").string()).pixels, expected);
}

// With a save of its world, the window asks at its start, in a box of its own before the
// machine runs: Enter plays on from the save as a replay of its input does, N plays a new game,
// and the answer's keys reach no game. As it plays, the window saves every few seconds, so that
// a game killed loses little.
TEST_F(DesktopGame, TheWindowOffersItsSaveAtTheStartAndSavesAsItPlays) {
  const std::string home = "XDG_DATA_HOME=" + (dir.path() / "home").string();
  const std::string audio = "SDL_AUDIODRIVER=dummy " + home;
  std::ofstream(dir.path() / "walk.txt") << "tarnbel-input 1\n0 key 0x4D\n200 key 0xCD\n";
  const auto headless = [&](const std::string& args) {
    const Result r = runCommand("cd " + dir.path().string() + " && " + home + " timeout 60 " +
                                TARNBEL_EXE + " --headless " + args);
    EXPECT_EQ(r.exitCode, 0) << r.output;
  };
  headless("--replay walk.txt --frames 100 --save");
  headless("--replay walk.txt --frames 160 --screenshot 160:walked.png");
  std::ofstream(dir.path() / "idle.txt") << "tarnbel-input 1\n";
  headless("--replay idle.txt --frames 20 --screenshot 20:idle.png");
  const std::filesystem::path saves = dir.path() / "home" / "tarnbel" / "saves";
  std::vector<std::filesystem::path> found;
  for (const auto& entry : std::filesystem::directory_iterator(saves))
    found.push_back(entry.path());
  ASSERT_EQ(found.size(), 1u);
  const std::string saved = readText(found.front());
  ASSERT_NE(saved.find("\ntick 400\ntarnbel-input 1\n0 key 0x4D\n200 key 0xCD\n"),
            std::string::npos)
      << saved;

  const auto corner = [&](const char* name) {
    const std::filesystem::path shot = dir.path() / name;
    const Result r = x("import -window " + window + " -depth 8 " + shot.string());
    const Picture p = r.exitCode == 0 ? readPpm(shot) : Picture{};
    return p.width > 0 ? p.at(1, 1) : image::Rgb{};
  };
  const image::Rgb asking{0, 48, 128};
  ASSERT_NO_FATAL_FAILURE(startGame("--scale 1 --screenshot 160:window.png", audio));
  bool asked = false;
  for (int i = 0; i < 100 && !asked; ++i) {
    asked = corner("asked.ppm") == asking;
    if (!asked) usleep(50'000);
  }
  ASSERT_TRUE(asked) << readText(dir.path() / "err.txt");
  ASSERT_EQ(x("xdotool windowfocus --sync " + window).exitCode, 0);
  ASSERT_EQ(x("xdotool key Return").exitCode, 0);
  for (int i = 0; i < 3000 && !std::filesystem::exists(dir.path() / "window.png"); ++i)
    usleep(10000);
  ASSERT_TRUE(std::filesystem::exists(dir.path() / "window.png")) << "the frame never came";
  EXPECT_NE(corner("playing.ppm"), asking);
  EXPECT_EQ(image::readPng((dir.path() / "window.png").string()).pixels,
            image::readPng((dir.path() / "walked.png").string()).pixels);
  // Five seconds of play and more after the save's tick, the game is killed: its save was
  // made as it played, on the save's input and no key of the answer.
  usleep(5'500'000);
  kill(game, SIGKILL);
  endGame();
  const std::string kept = readText(found.front());
  const std::size_t tickAt = kept.find("\ntick ");
  ASSERT_NE(tickAt, std::string::npos) << kept;
  EXPECT_GE(std::stoul(kept.substr(tickAt + 6)), 400u + 500u) << kept;
  EXPECT_EQ(kept.substr(kept.find("tarnbel-input 1\n")),
            "tarnbel-input 1\n0 key 0x4D\n200 key 0xCD\n");

  // N: a new game from power-on, which N never reaches either.
  ASSERT_NO_FATAL_FAILURE(startGame("--scale 1 --record rec.txt --screenshot 20:new.png", audio));
  asked = false;
  for (int i = 0; i < 100 && !asked; ++i) {
    asked = corner("asked-again.ppm") == asking;
    if (!asked) usleep(50'000);
  }
  ASSERT_TRUE(asked) << readText(dir.path() / "err.txt");
  ASSERT_EQ(x("xdotool windowfocus --sync " + window).exitCode, 0);
  ASSERT_EQ(x("xdotool key n").exitCode, 0);
  for (int i = 0; i < 3000 && !std::filesystem::exists(dir.path() / "new.png"); ++i) usleep(10000);
  ASSERT_TRUE(std::filesystem::exists(dir.path() / "new.png")) << "the frame never came";
  ASSERT_EQ(x("xdotool keydown Escape").exitCode, 0);
  EXPECT_EQ(endGame(), 0) << readText(dir.path() / "err.txt");
  x("xdotool keyup Escape");
  EXPECT_EQ(image::readPng((dir.path() / "new.png").string()).pixels,
            image::readPng((dir.path() / "idle.png").string()).pixels);
  EXPECT_EQ(recordedKeys(readText(dir.path() / "rec.txt")), std::vector<std::string>{"0x01"});
}

TEST_F(DesktopGame, SigtermEndsTheGameAsEscapeDoes) {
  ASSERT_NO_FATAL_FAILURE(startGame("--no-aspect --scale 1 --record rec.txt"));
  const Result geometry = x("xdotool getwindowgeometry " + window);
  EXPECT_NE(geometry.output.find("Geometry: 320x200"), std::string::npos) << geometry.output;
  kill(game, SIGTERM);
  EXPECT_EQ(endGame(), 0) << readText(dir.path() / "err.txt");
  EXPECT_EQ(readText(dir.path() / "out.txt"), "Thank you for using Tarnbel\r\n");
  EXPECT_EQ(recordedKeys(readText(dir.path() / "rec.txt")), (std::vector<std::string>{"0x01"}));
}

// Killing the window's X connection (xkill, as a dropped session or a dying server would) is
// the window's close: the game ends its own way, and the recording, the WAV and the clip of
// the run are complete, with no temporary file left.
TEST_F(DesktopGame, ALostDisplayConnectionKeepsEveryOutput) {
  if (!e2e::onPath("xkill") || !e2e::onPath("ffprobe")) GTEST_SKIP() << "needs xkill and ffprobe";
  ASSERT_NO_FATAL_FAILURE(startGame("--scale 1 --record rec.txt --wav a.wav --video a.mkv"));
  usleep(500000);
  ASSERT_EQ(x("xkill -id " + window).exitCode, 0);
  EXPECT_EQ(endGame(), 0) << readText(dir.path() / "err.txt");
  EXPECT_NE(readText(dir.path() / "err.txt").find("the connection to the display was lost"),
            std::string::npos);
  EXPECT_EQ(readText(dir.path() / "out.txt"), "Thank you for using Tarnbel\r\n");
  EXPECT_EQ(recordedKeys(readText(dir.path() / "rec.txt")), (std::vector<std::string>{"0x01"}));
  // The WAV's header counts every sample in the file.
  const std::string wav = readText(dir.path() / "a.wav");
  ASSERT_GT(wav.size(), 44u);
  const uint32_t dataBytes = static_cast<uint8_t>(wav[40]) | static_cast<uint8_t>(wav[41]) << 8 |
                             static_cast<uint8_t>(wav[42]) << 16 |
                             static_cast<uint32_t>(static_cast<uint8_t>(wav[43])) << 24;
  EXPECT_EQ(dataBytes, wav.size() - 44);
  EXPECT_GT(dataBytes, 49716u);  // more than the half second played
  // The clip decodes to its end: frames and sound.
  const Result probe = runCommand("cd " + dir.path().string() +
                                  " && ffprobe -v error -count_frames -show_entries "
                                  "stream=codec_type,nb_read_frames -of compact a.mkv");
  EXPECT_EQ(probe.exitCode, 0) << probe.output;
  EXPECT_NE(probe.output.find("codec_type=video|nb_read_frames="), std::string::npos)
      << probe.output;
  EXPECT_NE(probe.output.find("codec_type=audio"), std::string::npos) << probe.output;
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    EXPECT_NE(e.path().filename().string().front(), '.') << e.path();
}

// The window destroyed by another client (xdotool windowclose) leaves the connection alive but
// makes every later request on the window an X error, which Xlib's own handler answers by
// ending the process: the game ends as if the window were closed, its recording complete.
TEST_F(DesktopGame, AWindowDestroyedByAnotherClientIsTheWindowsClose) {
  ASSERT_NO_FATAL_FAILURE(startGame("--scale 1 --record rec.txt"));
  usleep(500000);
  ASSERT_EQ(x("xdotool windowclose " + window).exitCode, 0);
  EXPECT_EQ(endGame(), 0) << readText(dir.path() / "err.txt");
  EXPECT_NE(readText(dir.path() / "err.txt").find("the window was destroyed"), std::string::npos)
      << readText(dir.path() / "err.txt");
  EXPECT_EQ(readText(dir.path() / "out.txt"), "Thank you for using Tarnbel\r\n");
  EXPECT_EQ(recordedKeys(readText(dir.path() / "rec.txt")), (std::vector<std::string>{"0x01"}));
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    EXPECT_NE(e.path().filename().string().front(), '.') << e.path();
}

// A sound device that stops taking sound (SDL's disk driver on a FIFO nobody reads) keeps
// SDL's audio thread in its write for ever; the game still ends soon after Escape.
TEST_F(DesktopGame, AStalledSoundDeviceDoesNotHoldTheExit) {
  const std::filesystem::path fifo = dir.path() / "device.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Opened for reading and never read: the pipe fills within a second of sound.
  const pid_t holder = e2e::startCommand("exec 3<" + fifo.string() + "; exec sleep 60");
  ASSERT_GT(holder, 0);
  ASSERT_NO_FATAL_FAILURE(
      startGame("--scale 1", "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + fifo.string()));
  usleep(1500000);
  ASSERT_EQ(x("xdotool windowfocus --sync " + window + " keydown Escape").exitCode, 0);
  const auto pressed = std::chrono::steady_clock::now();
  // Not a measure of speed: without the bound the game never ends.
  int status = 0;
  pid_t ended = 0;
  while ((ended = waitpid(game, &status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() - pressed < std::chrono::seconds(10))
    usleep(10000);
  const auto took = std::chrono::steady_clock::now() - pressed;
  x("xdotool keyup Escape");
  kill(holder, SIGTERM);
  e2e::waitForExit(holder);
  ASSERT_EQ(ended, game) << "the game did not end within 10 s of Escape";
  game = -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readText(dir.path() / "err.txt");
  EXPECT_LT(took, std::chrono::seconds(5));
  EXPECT_EQ(readText(dir.path() / "out.txt"), "Thank you for using Tarnbel\r\n");
  EXPECT_NE(readText(dir.path() / "err.txt").find("the sound device stopped taking sound"),
            std::string::npos);
}

// What the window's sound gets of --volume and --mute: the same tune at half its level, and no
// sound device at all; the sound files of the run are the same either way.
TEST_F(DesktopGame, VolumeScalesTheWindowsSoundAndMuteSilencesOnlyTheWindow) {
  struct Case {
    const char* name;
    const char* args;
  };
  const Case cases[] = {{"full", ""}, {"half", " --volume 50"}, {"muted", " --mute"}};
  std::vector<int> peaks;
  std::vector<std::string> wavs;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string raw = (dir.path() / (std::string(c.name) + ".raw")).string();
    ASSERT_NO_FATAL_FAILURE(
        startGame(std::string("--scale 1 --frames 75 --wav ") + c.name + ".wav" + c.args,
                  "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + raw));
    EXPECT_EQ(endGame(), 0) << readText(dir.path() / "err.txt");
    const std::vector<int16_t> heard = std::filesystem::exists(raw)
                                           ? testing_support::readRawSamples(raw)
                                           : std::vector<int16_t>{};
    int peak = 0;
    for (const int16_t s : heard) peak = std::max(peak, std::abs(static_cast<int>(s)));
    peaks.push_back(peak);
    wavs.push_back(readText(dir.path() / (std::string(c.name) + ".wav")));
  }
  ASSERT_EQ(peaks.size(), 3u);
  EXPECT_GT(peaks[0], 2000) << "the window sounds the tune";
  // The device's samples scaled by the volume; the stream may move a write by a few samples to
  // keep its latency, so the loudest sample of the two runs need not be the same one.
  EXPECT_NEAR(peaks[1], peaks[0] / 2.0, peaks[0] * 0.05) << peaks[0];
  EXPECT_EQ(peaks[2], 0) << "a muted window opens no sound device";
  const std::vector<int16_t> tune =
      testing_support::readWav((dir.path() / "full.wav").string()).samples;
  EXPECT_GT(*std::max_element(tune.begin(), tune.end()), 2000) << "the file holds the tune";
  EXPECT_TRUE(wavs[1] == wavs[0]) << "--volume leaves the WAV as it is";
  EXPECT_TRUE(wavs[2] == wavs[0]) << "--mute leaves the WAV as it is";
}

// A sound device that never opens (SDL's disk driver on a FIFO nobody opens for reading keeps
// SDL's open in the FIFO's open for ever) is given up after a second: the window takes Escape
// and the window's close as ever, and the game says why it is silent.
TEST_F(DesktopGame, ASoundDeviceThatNeverOpensDoesNotHoldTheWindow) {
  const std::filesystem::path fifo = dir.path() / "device.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const char* end : {"Escape", "close"}) {
    SCOPED_TRACE(end);
    ASSERT_NO_FATAL_FAILURE(startGame("--scale 1 --record rec.txt",
                                      "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + fifo.string()));
    usleep(1500000);
    const std::string how = std::string(end) == "Escape"
                                ? "xdotool windowfocus --sync " + window + " key Escape"
                                : "xdotool windowclose " + window;
    ASSERT_EQ(x(how).exitCode, 0);
    // Not a measure of speed: without the bound the game never takes the key.
    int status = 0;
    pid_t ended = 0;
    const auto asked = std::chrono::steady_clock::now();
    while ((ended = waitpid(game, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() - asked < std::chrono::seconds(10))
      usleep(10000);
    ASSERT_EQ(ended, game) << "the game did not end within 10 s: "
                           << readText(dir.path() / "err.txt");
    game = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readText(dir.path() / "err.txt");
    EXPECT_EQ(readText(dir.path() / "out.txt"), "Thank you for using Tarnbel\r\n");
    EXPECT_NE(readText(dir.path() / "err.txt")
                  .find("tarnbel: no sound: the sound device did not open within a second; the "
                        "game plays silent"),
              std::string::npos)
        << readText(dir.path() / "err.txt");
  }
}

// Where the music sounds and where it is silent: the first sample of each stretch of at
// least 10 ms that is loud (or quiet) after one of the other kind.
std::vector<std::size_t> soundEdges(const std::vector<int16_t>& s, double rateHz) {
  const std::size_t window = static_cast<std::size_t>(rateHz / 100);
  std::vector<std::size_t> edges;
  bool loud = false;
  for (std::size_t at = 0; at + window <= s.size(); at += window / 4) {
    int lo = s[at], hi = s[at];
    for (std::size_t i = at; i < at + window; ++i) {
      lo = std::min<int>(lo, s[i]);
      hi = std::max<int>(hi, s[i]);
    }
    const bool nowLoud = hi - lo > 400;
    if (nowLoud != loud) edges.push_back(at);
    loud = nowLoud;
  }
  return edges;
}

TEST_F(DesktopGame, TheWindowSoundsTheNotesOfTheHeadlessWavAtTheirTimes) {
  // 125 frames: the first note from tick 1, the rest from tick 356, the next note at 401 to
  // 426. The run goes on past 426 by more than the sound's latency and a device buffer, so the
  // device has played that note whole before the end of the program pauses it.
  // Nuked at the chip's rate through the resampler; MAME's core made at the device's rate.
  struct Case {
    std::string opl;
    const char* path;
  };
  for (const Case& c :
       {Case{"nuked", "resampled from 49716 Hz"}, Case{"mame", "made at the device's rate"}}) {
    SCOPED_TRACE(c.opl);
    const std::string raw = (dir.path() / "device.raw").string();
    ASSERT_NO_FATAL_FAILURE(startGame(
        "--scale 1 --frames 125 --record rec.txt --wav desk.wav --opl-log desk.log --opl " + c.opl,
        "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + raw + " TARNBEL_AUDIO_STATS=1"));
    EXPECT_EQ(endGame(), 0) << readText(dir.path() / "err.txt");
    const std::string stats = readText(dir.path() / "err.txt");
    // The device: 48 kHz mono 16-bit as asked, the disk driver taking whatever it is given.
    ASSERT_NE(stats.find(std::string("48000 Hz, 4096-sample buffer, ") + c.path), std::string::npos)
        << stats;
    EXPECT_NE(stats.find(" 0 writes late for their sample"), std::string::npos) << stats;
    // Nuked at the chip's rate renders once for the device and the WAV; MAME's core, made at
    // the device's rate, cannot give the WAV its samples.
    EXPECT_EQ(stats.find("its samples shared with the WAV") != std::string::npos, c.opl == "nuked")
        << stats;

    // The files of the window are those of its headless replay, to the byte (the shared
    // chip's samples among them).
    const Result replay = runCommand(
        "cd " + dir.path().string() + " && " + TARNBEL_EXE +
        " --headless --frames 125 --replay rec.txt --wav replay.wav --opl-log replay.log --opl " +
        c.opl);
    ASSERT_EQ(replay.exitCode, 0) << replay.output;
    EXPECT_TRUE(readText(dir.path() / "desk.wav") == readText(dir.path() / "replay.wav"));
    EXPECT_EQ(readText(dir.path() / "desk.log"), readText(dir.path() / "replay.log"));

    const std::vector<int16_t> heard = testing_support::readRawSamples(raw);
    const std::vector<int16_t> wav =
        testing_support::readWav((dir.path() / "desk.wav").string()).samples;
    const std::vector<std::size_t> fromDevice = soundEdges(heard, 48000);
    const std::vector<std::size_t> fromFile = soundEdges(wav, 49716);
    ASSERT_GE(fromDevice.size(), 3u);
    ASSERT_GE(fromFile.size(), 3u);
    // The device starts some time before the game's first tick; after the first note the
    // edges fall at the same times, to within one device buffer and what the stream moved to
    // keep its latency: SDL's disk driver plays a few percent slower than the clock.
    double movedMs = 0;
    const std::size_t moved = stats.find(" merged while the queue was full, ");
    ASSERT_NE(moved, std::string::npos) << stats;
    std::sscanf(stats.c_str() + moved, " merged while the queue was full, %lf", &movedMs);
    EXPECT_LT(std::abs(movedMs), 200) << stats;  // at most 5% of the run
    for (int i : {1, 2}) {
      SCOPED_TRACE(i);
      const double device = (fromDevice[i] - fromDevice[0]) / 48000.0;
      const double file = (fromFile[i] - fromFile[0]) / 49716.0;
      EXPECT_NEAR(device, file, 4096 / 48000.0 + std::abs(movedMs) / 1000);
      EXPECT_NEAR(file, i == 1 ? 3.55 : 4.0, 0.02);
    }
    // And at the same pitch: the first note's carrier, and the note after the rest. Each note
    // lasts 250 ms and runs straight into the next one, two semitones up; the stream may move
    // the writes after a note's start earlier to keep its latency, cutting the note short on the
    // device, so the pitch is taken from 50 to 200 ms into it, clear of the next one.
    for (int i : {0, 2}) {
      SCOPED_TRACE(i);
      const std::span<const int16_t> d(heard.data() + fromDevice[i] + 2400, 7200);
      const std::span<const int16_t> f(wav.data() + fromFile[i] + 2486, 7457);
      const double expected = 0x16B * 49716.0 / (1 << 17);  // 'a' in block 3
      const double pd = testing_support::peakFrequencyHz(d, 48000, expected * 0.9, expected * 1.1);
      const double pf = testing_support::peakFrequencyHz(f, 49716, expected * 0.9, expected * 1.1);
      EXPECT_NEAR(testing_support::cents(pd, expected), 0, 10);
      EXPECT_NEAR(testing_support::cents(pf, expected), 0, 10);
    }
  }
}

// The text of `file` with `from` replaced by `to`, saved as an editor saves: a temporary file
// renamed over it.
void saveReplaced(const std::filesystem::path& file, const std::string& from,
                  const std::string& to) {
  std::string text = readText(file);
  const std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
  const std::filesystem::path temp = file.string() + ".saving";
  std::ofstream(temp, std::ios::binary) << text;
  std::filesystem::rename(temp, file);
}

// Waits until standard error holds `count` lines with `words`.
bool saidTimes(const std::filesystem::path& err, const std::string& words, int count) {
  for (int i = 0; i < 1000; ++i) {
    const std::string said = readText(err);
    int n = 0;
    for (std::size_t at = said.find(words); at != std::string::npos; at = said.find(words, at + 1))
      ++n;
    if (n >= count) return true;
    usleep(10000);
  }
  return false;
}

// Backspace, after six seconds of play, steps back to a tick after the walk: the recording
// holds the walk and the Escape, no Backspace, and the window's frames from then are those of
// a headless replay of that recording.
TEST_F(DesktopGame, BackspaceStepsBackFiveSecondsAndPlaysOnAsTheShortenedInputReplays) {
  // Frames 45 to 120 (ticks 180 to 480) lie about the tick stepped back to, wherever it
  // lands on a machine this busy; the game is ended four seconds after it, past them.
  const std::vector<int> frames{45, 60, 80, 100, 120};
  std::string shots, replayShots;
  for (const int frame : frames) {
    shots += " --screenshot " + std::to_string(frame) + ":desk" + std::to_string(frame) + ".png";
    replayShots +=
        " --screenshot " + std::to_string(frame) + ":replay" + std::to_string(frame) + ".png";
  }
  ASSERT_NO_FATAL_FAILURE(startGame("--scale 1 --record rec.txt" + shots,
                                    "SDL_AUDIODRIVER=dummy TARNBEL_AUDIO_STATS=1"));
  ASSERT_EQ(x("xdotool windowfocus --sync " + window).exitCode, 0);
  ASSERT_EQ(x("xdotool keydown Right sleep 0.4 keyup Right").exitCode, 0);
  ASSERT_NO_FATAL_FAILURE(waitForRecordedKeys(4));
  usleep(6'500'000);
  ASSERT_EQ(x("xdotool key BackSpace").exitCode, 0);
  const std::filesystem::path err = dir.path() / "err.txt";
  ASSERT_TRUE(saidTimes(err, "tarnbel: stepped back to tick ", 1)) << readText(err);
  const std::string said = readText(err);
  const long backTo = std::stol(said.substr(said.find("stepped back to tick ") + 21));
  EXPECT_GE(backTo, 100) << said;  // six seconds and more, less five
  usleep(4'000'000);
  ASSERT_EQ(x("xdotool keydown Escape").exitCode, 0);
  EXPECT_EQ(endGame(), 0) << readText(err);
  x("xdotool keyup Escape");
  // The music went on from the replayed chip state: none of the replay's writes reached the
  // device stamped in its past.
  EXPECT_NE(readText(err).find(" 0 writes late for their sample"), std::string::npos)
      << readText(err);

  const std::string recording = readText(dir.path() / "rec.txt");
  EXPECT_EQ(recordedKeys(recording),
            (std::vector<std::string>{"0xE0", "0x4D", "0xE0", "0xCD", "0x01"}))
      << recording;
  // The walk came before the tick stepped back to, the Escape after it.
  std::istringstream lines(recording);
  for (std::string line; std::getline(lines, line);) {
    if (line.find(" key ") == std::string::npos) continue;
    if (line.find(" key 0x01") == std::string::npos) {
      EXPECT_LE(std::stol(line), backTo) << line;
    } else {
      EXPECT_GT(std::stol(line), backTo + 100) << line;
    }
  }
  const Result replay = runCommand("cd " + dir.path().string() + " && timeout 60 " + TARNBEL_EXE +
                                   " --headless --replay rec.txt" + replayShots);
  ASSERT_EQ(replay.exitCode, 0) << replay.output;
  for (const int frame : frames) {
    const std::string n = std::to_string(frame) + ".png";
    EXPECT_EQ(image::readPng((dir.path() / ("replay" + n)).string()).pixels,
              image::readPng((dir.path() / ("desk" + n)).string()).pixels)
        << "frame " << frame;
  }
}

// --watch: a recording played into a window on the demo's sources; a save of the map (a floor
// tile of the room on screen and the hero's label) reloads it, a broken song is told and the
// game plays on, and the song's mending reloads again. The window's frame after the saves is
// the frame a headless replay of the same input gives against the edited sources.
TEST_F(DesktopGame, WatchReloadsEachGoodSaveToTheSameTickAndPlaysOnPastABrokenOne) {
  const std::filesystem::path w = dir.path() / "w";
  std::filesystem::create_directories(w);
  for (const char* name : {"world.tmx", "world.song", "tiles.tsx", "tiles.png", "sprites.png"})
    std::filesystem::copy_file(std::filesystem::path(TARNBEL_ASSETS_DIR) / name, w / name);
  // Right for ten frames, Escape at 9 s; frame 140 comes at 5.6 s, after the saves below.
  std::ofstream(dir.path() / "in.txt")
      << "tarnbel-input 1\n0 key 0x4D\n40 key 0xCD\n900 key 0x01\n";
  ASSERT_NO_FATAL_FAILURE(startGame(
      "--world w/world.tmx --watch --replay in.txt --record rec.txt --screenshot 140:desk.png"));
  usleep(500'000);
  // Cell (15, 9) of room (13, 0), the hero's, floor tile 1 on the map's row 9 ... 2 is floor too.
  const std::string map = readText(w / "world.tmx");
  const std::size_t data = map.find("<data encoding=\"csv\">");
  ASSERT_NE(data, std::string::npos);
  std::size_t at = map.find('\n', data) + 1;
  for (int row = 0; row < 9; ++row) at = map.find('\n', at) + 1;
  std::string line = map.substr(at, map.find('\n', at) - at);
  std::vector<std::string> cells;
  std::istringstream csv(line);
  for (std::string cell; std::getline(csv, cell, ',');) cells.push_back(cell);
  ASSERT_EQ(cells[15], "1") << line;
  cells[15] = "2";
  std::string edited;
  for (std::size_t i = 0; i < cells.size(); ++i) edited += (i ? "," : "") + cells[i];
  if (line.back() == ',') edited += ",";
  std::string text = map;
  text.replace(at, line.size(), edited);
  text.replace(text.find("value=\"The Hero\""), 16, "value=\"The Heroine\"");
  {
    std::ofstream(w / "world.tmx.saving", std::ios::binary) << text;
    std::filesystem::rename(w / "world.tmx.saving", w / "world.tmx");
  }
  const std::filesystem::path err = dir.path() / "err.txt";
  ASSERT_TRUE(saidTimes(err, "tarnbel: w/world.tmx reloaded at tick ", 1)) << readText(err);

  const std::string song = readText(w / "world.song");
  ASSERT_NO_FATAL_FAILURE(saveReplaced(w / "world.song", "channel 0\n", "channel 0\n  o9\n"));
  ASSERT_TRUE(saidTimes(err, "not reloaded: the game plays on in the last good world", 1))
      << readText(err);
  EXPECT_NE(readText(err).find("octave 9 is out of range"), std::string::npos) << readText(err);
  // The faults' box in the window's top left corner, its paper dark red, until the mend.
  const auto cornerShown = [&](const char* name) {
    const std::filesystem::path shot = dir.path() / name;
    EXPECT_EQ(x("import -window " + window + " -depth 8 " + shot.string()).exitCode, 0);
    const Picture p = readPpm(shot);
    return p.width > 0 ? p.at(1, 1) : image::Rgb{};
  };
  usleep(200'000);
  EXPECT_EQ(cornerShown("faults.ppm"), (image::Rgb{160, 0, 0}));
  ASSERT_NO_FATAL_FAILURE(saveReplaced(w / "world.song", "channel 0\n  o9\n", "channel 0\n"));
  ASSERT_TRUE(saidTimes(err, "tarnbel: w/world.tmx reloaded at tick ", 2)) << readText(err);
  usleep(200'000);
  EXPECT_NE(cornerShown("mended.ppm"), (image::Rgb{160, 0, 0}));
  EXPECT_EQ(readText(w / "world.song"), song);

  EXPECT_EQ(endGame(), 0) << readText(err);
  EXPECT_EQ(readText(dir.path() / "out.txt"), "Thank you for using Tarnbel\r\n");
  EXPECT_EQ(readText(dir.path() / "rec.txt"), readText(dir.path() / "in.txt"));
  const Result edited140 =
      runCommand("cd " + dir.path().string() + " && timeout 60 " + TARNBEL_EXE +
                 " --world w/world.tmx --headless --replay in.txt "
                 "--frames 140 --screenshot 140:edited.png");
  ASSERT_EQ(edited140.exitCode, 0) << edited140.output;
  std::ofstream(w / "world.tmx", std::ios::binary) << map;
  const Result original140 =
      runCommand("cd " + dir.path().string() + " && timeout 60 " + TARNBEL_EXE +
                 " --world w/world.tmx --headless --replay in.txt "
                 "--frames 140 --screenshot 140:original.png");
  ASSERT_EQ(original140.exitCode, 0) << original140.output;
  const auto desk = image::readPng((dir.path() / "desk.png").string()).pixels;
  EXPECT_EQ(image::readPng((dir.path() / "edited.png").string()).pixels, desk);
  EXPECT_NE(image::readPng((dir.path() / "original.png").string()).pixels, desk);
}

// The Silent Bell's golden recording replayed in a window, in real time: the window plays it
// through to the ending by itself (the closing text, then the farewell and exit code 0, well
// before the frame limit that ends the run should the ending never come), and every frame the
// golden run keeps, and its OPL log, are the files the headless run stored, to the byte.
TEST_F(DesktopGame, TheQuestsGoldenRecordingPlaysToItsEndingInTheWindowAsHeadless) {
  const std::filesystem::path golden = TARNBEL_GOLDEN_DIR;
  const std::string recording = readText(golden / "quest-walk.txt");
  const std::size_t shotsAt = recording.find(" shots=");
  ASSERT_NE(shotsAt, std::string::npos) << recording;
  std::vector<std::string> frames;
  std::istringstream list(
      recording.substr(shotsAt + 7, recording.find('\n', shotsAt) - shotsAt - 7));
  for (std::string frame; std::getline(list, frame, ',');) frames.push_back(frame);
  ASSERT_GE(frames.size(), 2u);
  std::string shots;
  for (const std::string& frame : frames)
    shots += " --screenshot " + frame + ":desk" + frame + ".png";
  ASSERT_NO_FATAL_FAILURE(startGame("--data " TARNBEL_WORLDS_DIR "/quest --scale 1 --replay " +
                                    (golden / "quest-walk.txt").string() +
                                    " --frames 1000 --opl-log desk-opl.txt" + shots));
  EXPECT_EQ(endGame(), 0) << readText(dir.path() / "err.txt");
  EXPECT_EQ(readText(dir.path() / "out.txt"), "Thank you for using Tarnbel\r\n");
  for (const std::string& frame : frames) {
    char stored[32];
    std::snprintf(stored, sizeof stored, "frame-%04d.png", std::stoi(frame));
    SCOPED_TRACE(stored);
    const std::string shot = readText(dir.path() / ("desk" + frame + ".png"));
    ASSERT_FALSE(shot.empty()) << "the window kept no frame " << frame;
    EXPECT_TRUE(shot == readText(golden / "quest-walk" / stored));
  }
  EXPECT_TRUE(readText(dir.path() / "desk-opl.txt") == readText(golden / "quest-walk" / "opl.txt"));
}

// --watch with a clip and a WAV: a save reloads the game part way, and the files the window
// writes are the session's final timeline, the input as the recording keeps it played from
// power-on against the world saved, byte for byte what a headless replay of that recording
// writes; the part played before the save, in the world it replaced, is in neither.
TEST_F(DesktopGame, WatchOutputsHoldTheFinalTimelineOfTheSession) {
  const std::filesystem::path w = dir.path() / "w";
  std::filesystem::create_directories(w);
  for (const char* name : {"world.tmx", "world.song", "tiles.tsx", "tiles.png", "sprites.png"})
    std::filesystem::copy_file(std::filesystem::path(TARNBEL_ASSETS_DIR) / name, w / name);
  // Right for ten frames, Escape at 4 s.
  std::ofstream(dir.path() / "in.txt")
      << "tarnbel-input 1\n0 key 0x4D\n40 key 0xCD\n400 key 0x01\n";
  ASSERT_NO_FATAL_FAILURE(
      startGame("--world w/world.tmx --watch --replay in.txt --record rec.txt --video clip.mkv "
                "--wav music.wav --scale 1"));
  usleep(1'000'000);
  ASSERT_NO_FATAL_FAILURE(
      saveReplaced(w / "world.tmx", "value=\"The Hero\"", "value=\"The Heroine\""));
  const std::filesystem::path err = dir.path() / "err.txt";
  ASSERT_TRUE(saidTimes(err, "tarnbel: w/world.tmx reloaded at tick ", 1)) << readText(err);
  EXPECT_EQ(endGame(), 0) << readText(err);

  const Result replay =
      runCommand("cd " + dir.path().string() + " && timeout 60 " + TARNBEL_EXE +
                 " --world w/world.tmx --headless --replay rec.txt --video replay.mkv "
                 "--wav replay.wav --scale 1");
  ASSERT_EQ(replay.exitCode, 0) << replay.output;
  const std::string wav = readText(dir.path() / "music.wav");
  EXPECT_GT(wav.size(), 100'000u);
  EXPECT_TRUE(wav == readText(dir.path() / "replay.wav")) << "music.wav differs from replay.wav";
  // A clip's container has an identity of its own; its frames and sound, decoded, are the same.
  if (!e2e::onPath("ffmpeg"))
    GTEST_SKIP() << "ffmpeg is not installed, so the clips cannot be read";
  const auto decoded = [&](const char* clip) {
    return runCommand("timeout 60 ffmpeg -v error -i " + (dir.path() / clip).string() +
                      " -f framemd5 -");
  };
  const Result live = decoded("clip.mkv"), replayed = decoded("replay.mkv");
  ASSERT_EQ(live.exitCode, 0) << live.output;
  EXPECT_GT(std::count(live.output.begin(), live.output.end(), '\n'), 100);
  EXPECT_EQ(live.output, replayed.output);
}

}  // namespace
