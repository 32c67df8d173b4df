// End to end: what the game's outputs may be, and that every way a headless run ends leaves
// each output complete or not there, and never a temporary file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "e2e/process.h"
#include "support/test_level.h"

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every file under `root` (links as links) with what it holds, to see that nothing changed.
std::map<std::string, std::string> snapshot(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
    const std::string name = fs::relative(e.path(), root).string();
    if (e.is_symlink())
      files[name] = "-> " + fs::read_symlink(e.path()).string();
    else if (e.is_regular_file())
      files[name] = slurp(e.path());
    else
      files[name] = e.is_directory() ? "folder" : "special";
  }
  return files;
}

// The hidden files a run left in `folder`: its temporary files start with a dot.
std::vector<std::string> hiddenFiles(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (name.front() == '.') names.push_back(name);
  }
  return names;
}

// A world in lower case (lvl/editor.dat, as DOS would find it), one in the XDG data folder, a
// recording, a FIFO, a folder with an output's name, links to the level, and a file of the
// user's with a link to it planted at the fixed temporary name clips once used.
class OutputChecks : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path d = dir.path();
    for (const char* folder : {"lvl", "xdg/tarnbel", "empty", "clip.mkv"})
      fs::create_directories(d / folder);
    ASSERT_EQ(e2e::runCommand(std::string(TEST_LEVEL_EXE) + " " + (d / "lvl").string()).exitCode,
              0);
    fs::rename(d / "lvl/EDITOR.DAT", d / "lvl/editor.dat");
    ASSERT_EQ(
        e2e::runCommand(std::string(TEST_LEVEL_EXE) + " " + (d / "xdg/tarnbel").string()).exitCode,
        0);
    std::ofstream(d / "r.txt") << "tarnbel-input 1\n";
    ASSERT_EQ(::mkfifo((d / "fifo").c_str(), 0600), 0);
    fs::create_hard_link(d / "lvl/editor.dat", d / "hard.dat");
    fs::create_symlink("lvl/editor.dat", d / "link.vgm");
    std::ofstream(d / "victim") << "the user's own file\n";
    fs::create_symlink("victim", d / ".o.mkv.part");
    std::ofstream(d / "mine.wav") << "the user's with two names\n";
    fs::create_hard_link(d / "mine.wav", d / "mine-too.wav");
    fs::create_symlink("made.wav", d / "dangling.wav");
  }
  testing_support::TempDir dir;
};

TEST_F(OutputChecks, EachOutputIsAFileOfItsOwnThatTheRunDoesNotRead) {
  struct Case {
    const char* from;  // the folder the game runs in, under the test's
    const char* options;
    int exitCode;
    std::vector<const char*> names;  // each in the one message, in this order
  };
  const Case cases[] = {
      // The data files by what they are: found case-blind, through hard and symbolic links,
      // under another case of their name, in the data folder the game chose.
      {".",
       "--data lvl --screenshot 1:lvl/editor.dat",
       2,
       {"--screenshot 1:lvl/editor.dat is EDITOR.DAT of the data folder lvl"}},
      {".",
       "--data lvl --screenshot 1:lvl/Editor.Dat",
       2,
       {"--screenshot 1:lvl/Editor.Dat is EDITOR.DAT of the data folder lvl"}},
      {".",
       "--data lvl --wav lvl/spritelib.dat",
       2,
       {"--wav lvl/spritelib.dat is SPRITELIB.DAT of the data folder lvl"}},
      // The world file too, though this folder has none yet: a WAV written there would be read
      // as a world by the next run.
      {".",
       "--data lvl --wav lvl/World.dat",
       2,
       {"--wav lvl/World.dat is WORLD.DAT of the data folder lvl"}},
      {".", "--data ./lvl/../lvl --wav hard.dat", 2, {"--wav hard.dat is EDITOR.DAT"}},
      {".", "--data lvl --vgm link.vgm", 2, {"--vgm link.vgm is EDITOR.DAT"}},
      {"empty",
       "--screenshot 1:../xdg/tarnbel/EDITOR.DAT",
       2,
       {"--screenshot 1:../xdg/tarnbel/EDITOR.DAT is EDITOR.DAT of the data folder",
        "/xdg/tarnbel"}},
      {".",
       "--data lvl --replay r.txt --record ./r.txt",
       2,
       {"--record ./r.txt is the --replay recording"}},
      // Two outputs on one file, there or not yet there.
      {".",
       "--data lvl --video o.mkv --wav o.mkv",
       2,
       {"--video o.mkv and --wav o.mkv are one file"}},
      {".",
       "--data lvl --wav o.wav --vgm empty/../o.wav",
       2,
       {"--wav o.wav and --vgm empty/../o.wav are one file"}},
      {".",
       "--data lvl --record r2.txt --screenshot 1:s.png --screenshot 2:./s.png",
       2,
       {"--screenshot 1:s.png and --screenshot 2:./s.png are one file"}},
      {".",
       "--data lvl --opl-log victim --screenshot 1:hard.dat",
       2,
       {"--screenshot 1:hard.dat is EDITOR.DAT"}},
      // What is not a file is refused before the run, whatever the output.
      {".", "--data lvl --wav /dev/null", 2, {"--wav /dev/null is a device"}},
      {".", "--data lvl --opl-log /dev/null", 2, {"--opl-log /dev/null is a device"}},
      {".", "--data lvl --vgm fifo", 2, {"--vgm fifo is a FIFO"}},
      {".", "--data lvl --record fifo", 2, {"--record fifo is a FIFO"}},
      {".", "--data lvl --video clip.mkv", 2, {"--video clip.mkv is a folder"}},
      {".", "--data lvl --screenshot 1:empty", 2, {"--screenshot 1:empty is a folder"}},
      // A file with two names: replacing it at one would leave the other with the old bytes.
      {".",
       "--data lvl --wav mine.wav",
       2,
       {"--wav mine.wav has another name, mine-too.wav (a hard link); an output replaces its "
        "file whole, which would part the names"}},
      // A link planted where a clip's temporary file once was is not followed; a dangling
      // link at an output's name is written through, creating the file it names.
      {".", "--data lvl --video o.mkv --wav o.wav --vgm dangling.wav", 0, {}},
  };
  const std::map<std::string, std::string> before = snapshot(dir.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const e2e::Result r = e2e::runCommand(
        "cd " + (dir.path() / c.from).string() + " && env HOME=" + dir.path().string() +
        " XDG_DATA_HOME=" + (dir.path() / "xdg").string() + " timeout 60 " + TARNBEL_EXE +
        " --headless --frames 2 " + c.options);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
    std::size_t at = 0;
    for (const char* name : c.names) {
      at = r.output.find(name, at);
      EXPECT_NE(at, std::string::npos) << name << " in " << r.output;
    }
    if (c.exitCode == 0) continue;
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
    EXPECT_TRUE(snapshot(dir.path()) == before) << "a refused run wrote a file";
  }
  EXPECT_EQ(slurp(dir.path() / "victim"), "the user's own file\n");
  EXPECT_GT(fs::file_size(dir.path() / "o.mkv"), 0u);
  EXPECT_TRUE(fs::is_symlink(dir.path() / "dangling.wav"));
  EXPECT_GT(fs::file_size(dir.path() / "made.wav"), 0u);
  EXPECT_EQ(slurp(dir.path() / "mine-too.wav"), "the user's with two names\n");
  EXPECT_EQ(hiddenFiles(dir.path()), std::vector<std::string>{".o.mkv.part"});
}

// An output that cannot be created (its folder missing) fails the run before it starts, the
// screenshot of a late frame as the files written from the start do: a player does not play
// to that frame to learn it.
TEST_F(OutputChecks, AnOutputThatCannotBeCreatedFailsBeforeTheRun) {
  for (const char* option :
       {"--screenshot 200:none/s.png", "--wav none/s.png", "--record none/s.png"}) {
    SCOPED_TRACE(option);
    fs::remove(dir.path() / "o.vgm");
    const e2e::Result r =
        e2e::runCommand("cd " + dir.path().string() + " && timeout 60 " + TARNBEL_EXE +
                        " --data lvl --headless --frames 200 --vgm o.vgm " + option);
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("none/s.png: cannot create the file (no such file or directory)"),
              std::string::npos)
        << r.output;
    EXPECT_EQ(r.output.find("Thank you for using Tarnbel"), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(dir.path() / "o.vgm"));
    EXPECT_EQ(hiddenFiles(dir.path()), std::vector<std::string>{".o.mkv.part"});
  }
}

class RunEnds : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(e2e::runCommand(std::string(TEST_LEVEL_EXE) + " " + dir.path().string()).exitCode, 0);
  }
  testing_support::TempDir dir;
};

// A file-size limit fails the writes that pass it, each reported as too large on its own line,
// and the outputs within it are still written.
TEST_F(RunEnds, AFileSizeLimitIsReportedForEachOutputThatPassesIt) {
  const e2e::Result r = e2e::runCommand(
      "cd " + dir.path().string() + " && ulimit -f 200 && " + TARNBEL_EXE +
      " --headless --frames 100 --wav a.wav --video a.mkv --opl-log a.log --record a.txt");
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_NE(r.output.find("tarnbel: a.wav: cannot write: file too large\n"), std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("tarnbel: a.mkv: cannot record the video: file too large\n"),
            std::string::npos)
      << r.output;
  EXPECT_FALSE(fs::exists(dir.path() / "a.wav"));
  EXPECT_FALSE(fs::exists(dir.path() / "a.mkv"));
  EXPECT_GT(fs::file_size(dir.path() / "a.log"), 0u);
  EXPECT_EQ(slurp(dir.path() / "a.txt"), "tarnbel-input 1\n");
  EXPECT_TRUE(hiddenFiles(dir.path()).empty());
  // A screenshot (1440 bytes) over a limit of 512 or 1024 bytes (the shell's unit).
  const e2e::Result shot =
      e2e::runCommand("cd " + dir.path().string() + " && ulimit -f 1 && " + TARNBEL_EXE +
                      " --headless --frames 1 --screenshot 1:a.png");
  EXPECT_EQ(shot.exitCode, 1) << shot.output;
  EXPECT_NE(shot.output.find("tarnbel: a.png: cannot write: file too large\n"), std::string::npos)
      << shot.output;
  EXPECT_FALSE(fs::exists(dir.path() / "a.png"));
  EXPECT_TRUE(hiddenFiles(dir.path()).empty());
}

// SIGINT at any moment of the start ends the run as Escape does, or, before the game has
// taken the signal, before any output exists: never with a temporary file left behind.
TEST_F(RunEnds, SigintDuringTheStartLeavesNoTemporaryFile) {
  for (const int delayMs : {0, 5, 10, 20, 20, 20, 40, 80}) {
    SCOPED_TRACE(delayMs);
    const pid_t game = e2e::startCommand(
        "cd " + dir.path().string() + " && exec " + TARNBEL_EXE +
        " --headless --frames 4000000000 --record a.txt --wav a.wav --video a.mkv >/dev/null 2>&1");
    ASSERT_GT(game, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    ::kill(game, SIGINT);
    const int code = e2e::waitForExit(game);
    EXPECT_TRUE(hiddenFiles(dir.path()).empty());
    if (code == 0) {
      EXPECT_NE(slurp(dir.path() / "a.txt").find(" key 0x01\n"), std::string::npos);
      EXPECT_GT(fs::file_size(dir.path() / "a.wav"), 44u);
      EXPECT_GT(fs::file_size(dir.path() / "a.mkv"), 0u);
    } else {
      EXPECT_EQ(code, -1);  // killed by the signal before the game took it
    }
    for (const char* name : {"a.txt", "a.wav", "a.mkv"}) fs::remove(dir.path() / name);
  }
}

// A run killed outright (SIGKILL: nothing of it runs again) leaves its temporary files; the
// next run that writes to that folder removes them, says so, and leaves every other file.
TEST_F(RunEnds, TheTemporariesOfAKilledRunAreRemovedByTheNextRun) {
  const fs::path d = dir.path();
  std::ofstream(d / ".tarnbel-notes") << "the user's own\n";
  const pid_t game = e2e::startCommand("cd " + d.string() + " && exec " + TARNBEL_EXE +
                                       " --headless --frames 4000000000 --record a.txt --wav a.wav"
                                       " --vgm a.vgm >/dev/null 2>&1");
  ASSERT_GT(game, 0);
  std::vector<std::string> left;
  for (int i = 0; i < 1000 && left.size() < 4; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    left = hiddenFiles(d);
  }
  ::kill(game, SIGKILL);
  EXPECT_EQ(e2e::waitForExit(game), -1);
  left = hiddenFiles(d);
  ASSERT_EQ(left.size(), 4u) << "the killed run's three temporaries and the user's file";
  for (const std::string& name : left) {
    if (name != ".tarnbel-notes") {
      EXPECT_EQ(name.rfind(".tarnbel-" + std::to_string(game) + "-", 0), 0u) << name;
    }
  }

  // A run writing elsewhere leaves them; one writing here removes them.
  fs::create_directory(d / "elsewhere");
  const e2e::Result other = e2e::runCommand("cd " + d.string() + " && " + TARNBEL_EXE +
                                            " --headless --frames 2 --wav elsewhere/b.wav 2>&1");
  EXPECT_EQ(other.exitCode, 0) << other.output;
  EXPECT_EQ(hiddenFiles(d).size(), 4u);
  const e2e::Result next = e2e::runCommand("cd " + d.string() + " && " + TARNBEL_EXE +
                                           " --headless --frames 2 --wav b.wav 2>&1");
  EXPECT_EQ(next.exitCode, 0) << next.output;
  for (const std::string& name : left) {
    const std::string said = "tarnbel: removed ./" + name +
                             ", a temporary file of an earlier run that ended before it could "
                             "finish it\n";
    EXPECT_EQ(next.output.find(said) != std::string::npos, name != ".tarnbel-notes") << name << "\n"
                                                                                     << next.output;
  }
  EXPECT_EQ(hiddenFiles(d), std::vector<std::string>{".tarnbel-notes"});
  EXPECT_GT(fs::file_size(d / "b.wav"), 44u);
}

}  // namespace
