// End to end: the real tarnbel executable, headless, on a generated level.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "e2e/process.h"
#include "image/png.h"
#include "support/test_level.h"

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
  EXPECT_EQ(r.output, "Thank you for using Tarnbel\r\n");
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

TEST_F(HeadlessGame, MissingLevelFileReportsError2) {
  std::filesystem::remove(dir.path() / "EDITOR.DAT");
  const Result r = tarnbel("--headless --frames 3");
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.output, "Runtime error 2 at 1200:0031.\r\n");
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
  const Result noDisplay = runCommand("cd " + dir.path().string() +
                                      " && env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 " +
                                      TARNBEL_EXE + " --frames 3");
  EXPECT_EQ(noDisplay.exitCode, 1);
  EXPECT_NE(noDisplay.output.find("--headless runs without one"), std::string::npos)
      << noDisplay.output;
}

TEST_F(HeadlessGame, HelpAndVersion) {
  EXPECT_EQ(tarnbel("--help").exitCode, 0);
  EXPECT_NE(tarnbel("--help").output.find("--screenshot N:FILE"), std::string::npos);
  EXPECT_EQ(tarnbel("--version").output.rfind("tarnbel ", 0), 0u);
}

}  // namespace
