// End to end: the real tarnbel-assets on the demo's sources and the data the build made, and
// the game showing that data.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "e2e/process.h"
#include "image/png.h"
#include "support/test_level.h"

namespace {

using e2e::Result;
using e2e::runCommand;

// The build passes these paths in as macros. They are joined unquoted into the shell commands
// below, so none may hold a space or another character the shell treats specially.
const std::string tool = ASSETS_EXE;
const std::string assets = TARNBEL_ASSETS_DIR;
const std::string data = TARNBEL_DATA_DIR;

TEST(AssetToolExecutable, CheckPassesTheDemoSourcesAndData) {
  const Result r = runCommand(tool + " check " + assets + "/world.tmx " + data + "/EDITOR.DAT " +
                              data + "/SPRITELIB.DAT");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("EDITOR.DAT: ok (level file)"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("SPRITELIB.DAT: ok (sprite library of 28 sprites)"), std::string::npos)
      << r.output;
}

// The demo's painter takes an option for an option, never for the folder to paint into.
TEST(AssetToolExecutable, TheDemoPainterTakesNoOptionForAFolder) {
  // One folder serves all four cases, so anything painted by one case also fails the emptiness
  // check of the cases after it.
  testing_support::TempDir dir;
  struct Case {
    const char* args;
    int code;
    const char* says;
  };
  // The help text alone does not tell asking for help from leaving out the folder: both print the
  // usage line, but the first exits 0 and the second 2.
  const Case cases[] = {
      {"--help", 0, "usage: tarnbel-make-demo ASSETS-DIR"},
      {"-h", 0, "usage: tarnbel-make-demo ASSETS-DIR"},
      {"--force", 2, "tarnbel-make-demo: unknown option --force"},
      {"", 2, "usage: tarnbel-make-demo ASSETS-DIR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    // Running inside the empty folder is what gives the emptiness check its force: an option
    // mistaken for a relative path, such as "--force", would be created right there.
    const e2e::Result r =
        e2e::runCommand("cd " + dir.path().string() + " && " MAKE_DEMO_EXE " " + c.args);
    EXPECT_EQ(r.exitCode, c.code) << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "nothing is painted";
  }
}

// The generator paints the demo's sources as the repository holds them, so that repainting
// them ("tarnbel-make-demo assets") changes nothing that was not meant to change.
TEST(AssetToolExecutable, TheDemoPainterPaintsTheSourcesOfTheRepository) {
  testing_support::TempDir dir;
  const Result r = runCommand(MAKE_DEMO_EXE " " + dir.path().string());
  ASSERT_EQ(r.exitCode, 0) << r.output;
  // Binary mode and a whole-file read make the comparison byte for byte, for the images as well as
  // the text files.
  const auto read = [](const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  // The loop walks only what was painted, so a source the painter left out would go unnoticed
  // without this count.
  int painted = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    SCOPED_TRACE(e.path().filename().string());
    ++painted;
    const std::filesystem::path kept = std::filesystem::path(assets) / e.path().filename();
    ASSERT_TRUE(std::filesystem::exists(kept));
    // Compared inside EXPECT_TRUE so that a mismatch does not print the bytes of a whole PNG.
    EXPECT_TRUE(read(e.path()) == read(kept)) << "differs from " << kept;
  }
  // tiles.png, tiles.tsx, sprites.png, world.tmx, world.song, world.tiled-project
  EXPECT_EQ(painted, 6);
}

TEST(AssetToolExecutable, CorruptFilesFailWithoutCrashing) {
  testing_support::TempDir dir;
  testing_support::writeFile(dir.path() / "EDITOR.DAT", std::vector<uint8_t>(500, 0xFF));
  testing_support::writeFile(dir.path() / "SPRITELIB.DAT", {0xFF, 0xFF, 0x01});
  // The tag is cut off before its closing bracket, so this is not well-formed XML.
  testing_support::writeFile(dir.path() / "w.tmx", {'<', 'm', 'a', 'p'});
  const std::string d = dir.path().string();
  for (const std::string& args :
       {"check " + d + "/EDITOR.DAT", "check " + d + "/SPRITELIB.DAT", "check " + d + "/w.tmx",
        "unpack-level " + d + "/EDITOR.DAT -o " + d + "/u",
        "unpack-sprites " + d + "/SPRITELIB.DAT -o " + d + "/u",
        "pack-level " + d + "/w.tmx -o " + d + "/x.DAT"}) {
    SCOPED_TRACE(args);
    const Result r = runCommand(tool + " " + args);
    // A crash does not pass for a refusal: a shell reports death by a signal as 128 plus its
    // number, such as 139 for a segmentation fault.
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find(d), std::string::npos) << "names the file: " << r.output;
  }
}

TEST(AssetToolExecutable, FifosAndDevicesAreRefusedNotWaitedOn) {
  // A FIFO with no writer would block an open for ever; `timeout` turns a hang into exit 124.
  testing_support::TempDir dir;
  const std::string d = dir.path().string();
  ASSERT_EQ(::mkfifo((d + "/fifo").c_str(), 0600), 0);
  // The map itself is a regular file and only its tileset is the FIFO, so the refusal has to cover
  // files reached through another file.
  const std::string map =
      R"(<map width="1" height="1"><tileset firstgid="1" source="fifo"/></map>)";
  testing_support::writeFile(dir.path() / "w.tmx", {map.begin(), map.end()});
  struct Case {
    std::string args;
    std::string message;
  };
  // Reading /dev/zero never reaches an end, and /dev/full opens for writing but fails each write,
  // so both must be refused by their type. The last case tests an output path, the others inputs.
  const Case cases[] = {
      {"check " + d + "/fifo", d + "/fifo: is not a regular file (a FIFO); give a file"},
      {"check /dev/zero", "/dev/zero: is not a regular file (a character device)"},
      {"pack-level " + d + "/w.tmx -o " + d + "/E.DAT", "is not a regular file (a FIFO)"},
      {"pack-sprites " + d + "/fifo -o " + d + "/S.DAT", "fifo: is not a regular file"},
      {"pack-sprites " + assets + "/sprites.png -o /dev/full",
       "/dev/full: is not a regular file; give the name of a file to write"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const Result r = runCommand("timeout 10 " + tool + " " + c.args);
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
  }
}

TEST(AssetToolExecutable, AWriteThatFailsLeavesTheOldFileAndNoTemporary) {
  // A file-size limit makes the write fail part way: the tool says so and exits 1, and the
  // file it was replacing is as it was.
  testing_support::TempDir dir;
  const std::string d = dir.path().string();
  const std::string old = "the old file";
  struct Case {
    std::string args;
    std::string message;
  };
  const Case cases[] = {
      {"pack-level " + assets + "/world.tmx -o " + d + "/out",
       d + "/out: write failed (File too large)"},
      {"render-world " + data + "/EDITOR.DAT -o " + d + "/out", d + "/out: write failed ("},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    // Written anew for each case, so that each has an old file to lose.
    testing_support::writeFile(dir.path() / "out", {old.begin(), old.end()});
    // The limit binds only this shell and its children, not the test. Crossing it raises SIGXFSZ,
    // which by default kills the process, so exit code 1 with a message also shows that the tool
    // outlives the signal.
    const Result r = runCommand("ulimit -f 40 && " + tool + " " + c.args);
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    std::ifstream in(dir.path() / "out", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), old);
    // Directory iteration includes hidden names, so a leftover temporary would make the count 2
    // whatever it is called.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path()))
      ++entries;
    EXPECT_EQ(entries, 1) << "no temporary is left";
  }
}

TEST(AssetToolExecutable, TheGameShowsTheRoomTheToolDraws) {
  testing_support::TempDir dir;
  const std::string d = dir.path().string();
  const Result game = runCommand(std::string(TARNBEL_EXE) + " --data " + data +
                                 " --headless --frames 2 --screenshot 1:" + d + "/shot.png");
  ASSERT_EQ(game.exitCode, 0) << game.output;
  ASSERT_EQ(
      runCommand(tool + " render-room " + data + "/EDITOR.DAT 13 0 -o " + d + "/room.png").exitCode,
      0);
  const image::IndexedImage shot = image::readPng(d + "/shot.png");
  const image::IndexedImage room = image::readPng(d + "/room.png");
  // The lowest three cell rows: no actor or label is there in the first frames.
  int differ = 0;
  // Rows 128 to 175 are three rows of 16-pixel cells, and 208 columns are 13 cells. The room
  // starts at (5, 8) in the game's frame, so room pixel (0, 128) is checked against frame pixel
  // (5, 136).
  for (uint32_t y = 8 * 16; y < 176; ++y)
    for (uint32_t x = 0; x < 208; ++x) differ += shot.at(5 + x, 8 + y) != room.at(x, y);
  EXPECT_EQ(differ, 0);
  // The loop compares palette indices, which mean the same colours only if the palettes match too.
  EXPECT_EQ(shot.palette, room.palette);
}

}  // namespace
