// End to end: the finish check's witness of The Silent Bell written by tarnbel-assets and
// replayed by the game, which plays it to the closing text and exits 0.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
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

// The search lets the hero pass round a trigger; the only way back from the key crosses a
// room that takes it from him, so the gate stays shut and the clapper behind it out of reach.
TEST(WitnessExecutable, AWorldItCannotWinIsAWarningAndTheCheckStillPasses) {
  testing_support::TempDir dir;
  const std::filesystem::path quest = dir.path() / "quest";
  std::filesystem::copy(std::string(TARNBEL_ASSETS_DIR) + "/worlds/quest", quest,
                        std::filesystem::copy_options::recursive);
  std::string tmx;
  {
    std::ifstream in(quest / "world.tmx");
    tmx.assign(std::istreambuf_iterator<char>(in), {});
  }
  const std::string layer = "<objectgroup id=\"3\" name=\"triggers\">";
  const std::size_t at = tmx.find(layer);
  ASSERT_NE(at, std::string::npos);
  tmx.insert(at + layer.size(),
             "\n  <object id=\"90\" name=\"a trap\" x=\"208\" y=\"0\" width=\"208\" "
             "height=\"176\">\n   <properties>\n    <property name=\"on-enter\">if key\nclear "
             "key</property>\n   </properties>\n  </object>");
  std::ofstream(quest / "world.tmx") << tmx;
  const std::string map = (quest / "world.tmx").string();
  const Result check = runCommand(std::string(ASSETS_EXE) + " check " + map + " --witness " +
                                  dir.path().string() + "/walkthrough.txt 2>&1");
  EXPECT_EQ(check.exitCode, 0) << check.output;
  EXPECT_NE(check.output.find(map + ": warning: could not be proven finishable: no way leads on "
                                    "the map as it now is from cell (21, 13) to touching actor 4 "
                                    "(step 4 of the walkthrough)"),
            std::string::npos)
      << check.output;
  EXPECT_EQ(check.output.find("proven finishable: its witness"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "walkthrough.txt"));
}

}  // namespace
