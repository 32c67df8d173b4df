// End to end: a headless run keeps its save, and --continue plays on from it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/process.h"
#include "support/file_text.h"
#include "support/test_level.h"

namespace {

namespace fs = std::filesystem;
using e2e::Result;
using e2e::runCommand;
using testing_support::fileText;

// The Lanterns world copied to a folder of its own, with the user's data (and so the saves)
// in another, played with the golden walk through it: actors that think and a song that plays
// are all state that a save must bring back.
class SavedGame : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(world());
    for (const char* name : {"EDITOR.DAT", "SPRITELIB.DAT", "WORLD.DAT"})
      fs::copy_file(fs::path(TARNBEL_WORLDS_DIR) / "lanterns" / name, world() / name);
    fs::copy_file(fs::path(TARNBEL_GOLDEN_DIR) / "lanterns-walk.txt", dir.path() / "walk.txt");
  }
  fs::path world() const { return dir.path() / "world"; }
  fs::path saves() const { return dir.path() / "home" / "tarnbel" / "saves"; }
  // The one save in the saves folder; empty when there is none.
  fs::path theSave() const {
    if (!fs::exists(saves())) return {};
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(saves())) found.push_back(entry.path());
    EXPECT_LE(found.size(), 1u);
    return found.empty() ? fs::path() : found.front();
  }
  Result tarnbel(const std::string& args, const std::string& before = "") {
    return runCommand("cd " + dir.path().string() + " && " + before +
                      "XDG_DATA_HOME=" + (dir.path() / "home").string() + " " + TARNBEL_EXE +
                      " --data world " + "--headless --replay walk.txt " + args + " 2>&1");
  }
  // The screenshot file of frame `frame` under `prefix`.
  static std::string shot(const std::string& prefix, int frame) {
    return std::string(prefix).append("-").append(std::to_string(frame)).append(".png");
  }
  // Screenshots of `frames` into their shot files, as options.
  static std::string shots(const std::string& prefix, const std::vector<int>& frames) {
    std::string args;
    for (const int f : frames)
      args.append(" --screenshot ").append(std::to_string(f)).append(":").append(shot(prefix, f));
    return args;
  }
  testing_support::TempDir dir;
};

// Frames after the save's (frame 300), where the walk has left the start room behind.
const std::vector<int> laterFrames = {301, 400, 540, 700};

TEST_F(SavedGame, ContinuedSaveGivesTheUninterruptedRunsFramesAndSynthesiserWrites) {
  const Result whole = tarnbel("--frames 700 --opl-log whole.log" + shots("whole", {1, 300}) +
                               shots("whole", laterFrames));
  ASSERT_EQ(whole.exitCode, 0) << whole.output;
  ASSERT_FALSE(fileText(dir.path() / shot("whole", 1)) == fileText(dir.path() / shot("whole", 300)))
      << "the walk must have changed the picture by the save's frame";

  const Result saved = tarnbel("--frames 300 --save");
  ASSERT_EQ(saved.exitCode, 0) << saved.output;
  const fs::path save = theSave();
  ASSERT_FALSE(save.empty()) << saved.output;
  EXPECT_EQ(fileText(save).rfind("tarnbel-save 1\nworld ", 0), 0u) << fileText(save);

  const Result continued =
      tarnbel("--continue --frames 700 --opl-log continued.log" + shots("continued", laterFrames));
  ASSERT_EQ(continued.exitCode, 0) << continued.output;
  EXPECT_EQ(continued.output.find("starts anew"), std::string::npos) << continued.output;
  for (const int f : laterFrames) {
    SCOPED_TRACE(f);
    // Compared as a whole, not printed: a difference is a frame to look at.
    EXPECT_TRUE(fileText(dir.path() / shot("continued", f)) ==
                fileText(dir.path() / shot("whole", f)))
        << shot("continued", f) << " differs from " << shot("whole", f);
  }
  // The song the save set going goes on as it would have: every write at its tick.
  EXPECT_TRUE(fileText(dir.path() / "continued.log") == fileText(dir.path() / "whole.log"))
      << "continued.log differs from whole.log";
}

TEST_F(SavedGame, SaveOfAChangedOrTornWorldIsRefusedAndTheGameStartsAnew) {
  const Result fresh = tarnbel("--frames 400 --screenshot 400:fresh.png");
  ASSERT_EQ(fresh.exitCode, 0) << fresh.output;
  struct Case {
    const char* name;
    void (*spoil)(const fs::path& world, const fs::path& save);
    const char* words;  // after the save's name
  };
  const Case cases[] = {
      {"one byte of the map changed",
       [](const fs::path& world, const fs::path&) {
         std::fstream f(world / "EDITOR.DAT", std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(100);
         f.put('\x07');
       },
       ": the world has changed since this save was made: the game starts anew"},
      {"its world file taken away",
       [](const fs::path& world, const fs::path&) { fs::remove(world / "WORLD.DAT"); },
       ": the world has changed since this save was made: the game starts anew"},
      {"a torn save", [](const fs::path&, const fs::path& save) { fs::resize_file(save, 20); },
       ":2: expected \"world HASH\", HASH 16 hex digits: the game starts anew"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(tarnbel("--frames 300 --save").exitCode, 0);
    const fs::path save = theSave();
    ASSERT_FALSE(save.empty());
    c.spoil(world(), save);
    const Result refused = tarnbel("--continue --frames 400 --screenshot 400:anew.png");
    EXPECT_EQ(refused.exitCode, 0) << refused.output;
    EXPECT_NE(refused.output.find("tarnbel: " + save.string() + c.words), std::string::npos)
        << refused.output;
    // Anew: the walk from its first tick, on the world as it is now.
    const Result now = tarnbel("--frames 400 --screenshot 400:now.png");
    ASSERT_EQ(now.exitCode, 0) << now.output;
    EXPECT_TRUE(fileText(dir.path() / "anew.png") == fileText(dir.path() / "now.png"))
        << "the refused save's run is not the fresh run's";
    // Put back for the next case.
    fs::copy_file(fs::path(TARNBEL_WORLDS_DIR) / "lanterns" / "EDITOR.DAT", world() / "EDITOR.DAT",
                  fs::copy_options::overwrite_existing);
    fs::copy_file(fs::path(TARNBEL_WORLDS_DIR) / "lanterns" / "WORLD.DAT", world() / "WORLD.DAT",
                  fs::copy_options::overwrite_existing);
  }
}

TEST_F(SavedGame, SaveBegunElsewhereGoesOnFromItsStartAndFromNoOther) {
  ASSERT_EQ(tarnbel("--frames 300 --start 20,5 --save").exitCode, 0);
  const fs::path save = theSave();
  ASSERT_FALSE(save.empty());
  const Result continued = tarnbel("--continue --frames 400 --screenshot 400:continued.png");
  ASSERT_EQ(continued.exitCode, 0) << continued.output;
  const Result whole = tarnbel("--frames 400 --start 20,5 --screenshot 400:whole.png");
  ASSERT_EQ(whole.exitCode, 0) << whole.output;
  EXPECT_TRUE(fileText(dir.path() / "continued.png") == fileText(dir.path() / "whole.png"))
      << "the save's start was not kept";
  const Result elsewhere = tarnbel("--continue --frames 400 --start 21,5");
  EXPECT_EQ(elsewhere.exitCode, 2);
  EXPECT_NE(elsewhere.output.find("tarnbel: --start 21,5 is not where the save " + save.string() +
                                  " starts (20,5)"),
            std::string::npos)
      << elsewhere.output;
}

// The quest played to its ending: its save is gone, the one made before too, and the next
// --continue starts anew; a walk stopped short of the ending keeps its save.
TEST_F(SavedGame, GameThatReachesItsEndingLeavesNoSave) {
  for (const char* name : {"EDITOR.DAT", "SPRITELIB.DAT", "WORLD.DAT"})
    fs::copy_file(fs::path(TARNBEL_WORLDS_DIR) / "quest" / name, world() / name,
                  fs::copy_options::overwrite_existing);
  fs::copy_file(fs::path(TARNBEL_GOLDEN_DIR) / "quest-walk.txt", dir.path() / "walk.txt",
                fs::copy_options::overwrite_existing);
  const Result early = tarnbel("--frames 300 --save");
  ASSERT_EQ(early.exitCode, 0) << early.output;
  const fs::path save = theSave();
  ASSERT_FALSE(save.empty()) << early.output;

  const Result won = tarnbel("--save");
  ASSERT_EQ(won.exitCode, 0) << won.output;
  EXPECT_NE(won.output.find("Thank you for using Tarnbel"), std::string::npos) << won.output;
  EXPECT_FALSE(fs::exists(save)) << won.output;
  EXPECT_TRUE(theSave().empty());

  const Result again = tarnbel("--continue --frames 10");
  EXPECT_EQ(again.exitCode, 0) << again.output;
  EXPECT_NE(again.output.find("tarnbel: there is no save of this world (" + save.string() +
                              "): the game starts anew"),
            std::string::npos)
      << again.output;
}

TEST_F(SavedGame, FailedSaveLeavesThePreviousOne) {
  ASSERT_EQ(tarnbel("--frames 100 --save").exitCode, 0);
  const fs::path save = theSave();
  ASSERT_FALSE(save.empty());
  const std::string before = fileText(save);
  // No file may grow: the new save cannot be written.
  const Result failed = tarnbel("--frames 300 --save", "ulimit -f 0 && ");
  EXPECT_EQ(failed.exitCode, 1) << failed.output;
  EXPECT_NE(failed.output.find("; the previous save is kept"), std::string::npos) << failed.output;
  EXPECT_EQ(fileText(save), before);
  EXPECT_EQ(theSave(), save);  // and no temporary file beside it
}

}  // namespace
