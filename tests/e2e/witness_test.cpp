// End to end: the finish check's witness of The Silent Bell written by tarnbel-assets and
// replayed by the game, which plays it to the closing text and exits 0.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "e2e/process.h"
#include "image/png.h"
#include "support/test_level.h"

namespace {

using e2e::Result;
using e2e::runCommand;

TEST(WitnessExecutable, TheQuestsWitnessReplaysToItsClosingText) {
  testing_support::TempDir dir;
  const std::string d = dir.path().string();
  const std::string map = std::string(TARNBEL_ASSETS_DIR) + "/worlds/quest/world.tmx";
  const Result check = runCommand(std::string(ASSETS_EXE) + " check " + map + " --witness " + d +
                                  "/walkthrough.txt 2>&1");
  ASSERT_EQ(check.exitCode, 0) << check.output;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(check.output, m,
                                std::regex("proven finishable: its witness played to the ending "
                                           "in ([0-9]+) ticks \\(([0-9]+) frames")))
      << check.output;
  EXPECT_EQ(check.output.find("could not be proven"), std::string::npos) << check.output;
  const std::string lastFrame = m[2];
  // The game ends by itself at the witness's last frame, well before the frame limit that
  // keeps a replay that misses the ending from running on.
  const Result game =
      runCommand(std::string(TARNBEL_EXE) + " --world " + map + " --headless --frames " +
                 std::to_string(std::stoi(lastFrame) + 100) + " --replay " + d +
                 "/walkthrough.txt --screenshot " + lastFrame + ":" + d + "/last.png 2>&1");
  ASSERT_EQ(game.exitCode, 0) << game.output;
  EXPECT_NE(game.output.find("Thank you for using Tarnbel"), std::string::npos) << game.output;
  // Its last frame is the closing text, as the quest's golden walk ends on.
  const image::IndexedImage last = image::readPng(d + "/last.png");
  const image::IndexedImage closing =
      image::readPng(std::string(TARNBEL_GOLDEN_DIR) + "/quest-walk/frame-0895.png");
  EXPECT_EQ(last.pixels, closing.pixels);
  EXPECT_EQ(last.palette, closing.palette);
}

}  // namespace
