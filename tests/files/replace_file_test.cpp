// What a replaced file keeps, the names told apart without a file, links, and the temporaries
// of runs that ended.
#include "files/replace_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "files/file_identity.h"
#include "files/output_file.h"
#include "support/test_level.h"

namespace files {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeText(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

// Both ways an output is written: an OutputFile committed, and replaceFile's writer.
void writeBothWays(const fs::path& path, int way, const std::string& text) {
  if (way == 0) {
    OutputFile f(path.string());
    f.write(text);
    f.commit();
  } else {
    replaceFile(path, [&](const fs::path& temp) { writeText(temp, text); });
  }
}

// A process number that no process has: a child's, once it has ended and been reaped.
pid_t endedProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

TEST(ReplacedFile, KeepsItsPermissions) {
  testing_support::TempDir dir;
  const mode_t before = ::umask(022);  // a plain create would give 0644
  for (const mode_t mode : {0600, 0640, 0755}) {
    for (int way = 0; way < 2; ++way) {
      SCOPED_TRACE(testing::Message() << std::oct << mode << " way " << way);
      const fs::path path = dir.path() / "private.txt";
      writeText(path, "old");
      ASSERT_EQ(::chmod(path.c_str(), mode), 0);
      writeBothWays(path, way, "new");
      struct stat st {};
      ASSERT_EQ(::stat(path.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, mode);
      EXPECT_EQ(slurp(path), "new");
    }
  }
  // A new file is made as any other.
  const fs::path fresh = dir.path() / "fresh.txt";
  writeBothWays(fresh, 0, "x");
  struct stat st {};
  ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  ::umask(before);
}

TEST(ReplacedFile, AHardLinkIsRefusedNamingTheOtherName) {
  testing_support::TempDir dir;
  fs::create_directory(dir.path() / "elsewhere");
  const fs::path path = dir.path() / "out.wav";
  writeText(path, "old");
  fs::create_hard_link(path, dir.path() / "keep.wav");
  fs::create_hard_link(path, dir.path() / "elsewhere" / "far.wav");
  EXPECT_EQ(otherNames(path),
            "has another name, " + (dir.path() / "keep.wav").string() + " (a hard link)");
  fs::remove(dir.path() / "keep.wav");
  // One in another folder cannot be named without a search of the volume.
  EXPECT_EQ(otherNames(path), "has 2 names (hard links)");
  for (int way = 0; way < 2; ++way) {
    SCOPED_TRACE(way);
    try {
      writeBothWays(path, way, "new");
      ADD_FAILURE() << "written";
    } catch (const OutputError& e) {
      EXPECT_EQ(std::string(e.what()),
                path.string() + ": has 2 names (hard links); " + otherNamesAdvice);
    }
  }
  EXPECT_EQ(slurp(dir.path() / "elsewhere" / "far.wav"), "old");
  EXPECT_EQ(slurp(path), "old");
  fs::remove(dir.path() / "elsewhere" / "far.wav");
  EXPECT_EQ(otherNames(path), std::nullopt);
  EXPECT_EQ(otherNames(dir.path() / "none-yet.wav"), std::nullopt);
}

TEST(ReplacedFile, ADanglingLinkIsWrittenThroughToTheFileItNames) {
  testing_support::TempDir dir;
  fs::create_directory(dir.path() / "songs");
  // A relative link, a link to it, and a link whose target is in another folder.
  fs::create_symlink("target.wav", dir.path() / "direct.wav");
  fs::create_symlink("direct.wav", dir.path() / "chain.wav");
  fs::create_symlink("songs/far.wav", dir.path() / "across.wav");
  const struct {
    const char* link;
    const char* written;
  } cases[] = {
      {"direct.wav", "target.wav"}, {"chain.wav", "target.wav"}, {"across.wav", "songs/far.wav"}};
  for (int way = 0; way < 2; ++way) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.link << " way " << way);
      fs::remove(dir.path() / c.written);
      writeBothWays(dir.path() / c.link, way, c.link);
      EXPECT_TRUE(fs::is_symlink(dir.path() / c.link));
      EXPECT_EQ(slurp(dir.path() / c.written), c.link);
      EXPECT_TRUE(sameFile(dir.path() / c.link, dir.path() / c.written));
    }
  }
  // A loop of links is refused with its reason, not followed for ever.
  fs::create_symlink("loop-b", dir.path() / "loop-a");
  fs::create_symlink("loop-a", dir.path() / "loop-b");
  EXPECT_THROW(writeBothWays(dir.path() / "loop-a", 0, "x"), OutputError);
}

// Names compared as a case-blind file system compares them, in a folder that is one; in a
// case-sensitive folder each spelling is a file of its own.
TEST(FileIdentity, NamesWithoutAFileAreComparedAsTheirFolderComparesThem) {
  const struct {
    const char* a;
    const char* b;
    bool sameWhenBlind;
  } cases[] = {
      {"r.txt", "R.TXT", true},
      {"x.wav", "X.WAV", true},
      {"z.wav", "z.wav.", true},
      {"z.wav", "z.wav ", true},
      {"z.wav", "z.wav. .", true},
      {"émeraude.dat", "ÉMERAUDE.DAT", true},
      {"wörld.png", "WÖRLD.png", true},
      {"Ω.wav", "ω.wav", true},
      {"漢字.vgm", "漢字.VGM", true},
      {"song🎵.wav", "SONG🎵.wav", true},
      {"a.wav", "b.wav", false},
      {"é.wav", "e.wav", false},
      {"z.wav", "z.wa", false},
      {".z.wav", "z.wav", false},
      {".", "..", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " | " << c.b);
    for (const bool blind : {true, false}) {
      Identity a{.file = {},
                 .folder = FileIdentity{1, 2},
                 .leaf = c.a,
                 .caseBlind = blind,
                 .absolute = {}};
      Identity b = a;
      b.leaf = c.b;
      EXPECT_EQ(sameFile(a, b), blind && c.sameWhenBlind) << (blind ? "blind" : "sensitive");
      b.folder = FileIdentity{1, 3};  // another folder: never one file
      EXPECT_FALSE(sameFile(a, b));
    }
  }
}

TEST(Temporaries, OnlyTheGamesOwnNamesAreTakenForItsTemporaries) {
  EXPECT_EQ(temporaryOwner(temporaryName(4242, "aB3dE6gH")), 4242);
  const char* notOurs[] = {".tarnbel-12-aB3dE6g.tmp",   ".tarnbel-12-aB3dE6gHi.tmp",
                           ".tarnbel-x-aB3dE6gH.tmp",   ".tarnbel-0-aB3dE6gH.tmp",
                           ".tarnbel-12-aB3d/6gH.tmp",  ".tarnbel-12-aB3dE6gH.wav",
                           "tarnbel-12-aB3dE6gH.tmp",   ".a.wav.aB3dE6gH",
                           ".tarnbel-12-aB3dE6gH.tmp~", ".tarnbel-notes.txt"};
  for (const char* name : notOurs) EXPECT_EQ(temporaryOwner(name), std::nullopt) << name;
}

// The temporary's name does not hold the final one: a name as long as the system allows
// (255 bytes) still has a temporary beside it.
TEST(Temporaries, ANameAsLongAsTheSystemAllowsIsWritten) {
  testing_support::TempDir dir;
  const fs::path path = dir.path() / (std::string(251, 'n') + ".wav");
  for (int way = 0; way < 2; ++way) {
    SCOPED_TRACE(way);
    writeBothWays(path, way, "long");
    EXPECT_EQ(slurp(path), "long");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
  }
}

TEST(Temporaries, ThoseOfEndedRunsAreRemovedAndNoOthers) {
  testing_support::TempDir dir;
  const pid_t ended = endedProcess();
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
  const auto made = [&](const std::string& name, fs::file_time_type when) {
    writeText(dir.path() / name, "x");
    fs::last_write_time(dir.path() / name, when);
    return dir.path() / name;
  };
  const fs::path stale = made(temporaryName(ended, "aaaaaaaa"), old);
  const fs::path own = made(temporaryName(::getpid(), "bbbbbbbb"), old);
  const fs::path running = made(temporaryName(::getppid(), "cccccccc"), old);
  const fs::path fresh = made(temporaryName(ended, "dddddddd"), old + std::chrono::hours(2));
  const fs::path other = made(".tarnbel-notes.txt", old);
  EXPECT_EQ(removeStaleTemporaries(dir.path()), std::vector<fs::path>{stale});
  EXPECT_FALSE(fs::exists(stale));
  for (const fs::path& kept : {own, running, fresh, other}) EXPECT_TRUE(fs::exists(kept)) << kept;
  EXPECT_TRUE(removeStaleTemporaries(dir.path() / "missing").empty());
}

}  // namespace
}  // namespace files
