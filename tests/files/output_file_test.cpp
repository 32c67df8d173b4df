// Outputs through a temporary file: exclusive names, nothing left behind, what is refused.
#include "files/output_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/test_level.h"

namespace files {
namespace {

namespace fs = std::filesystem;

// Binary, so that zero bytes and line ends come back as written. A file that cannot be opened
// reads as an empty string.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Counts what lies directly in the folder, temporaries included, so one left behind shows up as an
// extra entry.
std::size_t entries(const fs::path& folder) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), {}));
}

TEST(OutputFile, TwoWritersOfOneNameEachHaveTheirOwnTemporaryFile) {
  testing_support::TempDir dir;
  const fs::path path = dir.path() / "a.bin";
  OutputFile first(path.string());
  OutputFile second(path.string());
  // Both writers are open at once here, before either commits, so neither name has been freed for
  // the other to take.
  EXPECT_NE(first.tempPath(), second.tempPath());
  for (const OutputFile* f : {&first, &second}) {
    EXPECT_EQ(fs::path(f->tempPath()).parent_path(), dir.path());
    EXPECT_EQ(temporaryOwner(fs::path(f->tempPath()).filename().string()), ::getpid());
  }
  first.write("first");
  second.write("second");
  // The writer opened last commits first, which shows that the order of commits decides the
  // content, not the order of opening.
  second.commit();
  EXPECT_EQ(slurp(path), "second");
  first.commit();  // the last to finish wins, whole
  EXPECT_EQ(slurp(path), "first");
  EXPECT_EQ(entries(dir.path()), 1u);
}

TEST(OutputFile, WritesAtAnOffsetOverAndPastTheEnd) {
  testing_support::TempDir dir;
  const fs::path path = dir.path() / "a.bin";
  {
    OutputFile f(path.string());
    f.write("abcdef");
    // Bytes 1 and 2 become XY, giving aXYdef. The write at 8 leaves a gap at 6 and 7 that reads as
    // zeros and makes the size 9, so the "!" lands at offset 9.
    f.writeAt(1, "XY", 2);
    f.writeAt(8, "Z", 1);
    EXPECT_EQ(f.size(), 9u);
    f.write("!");  // appends at the end, wherever the last write was
    f.commit();
  }
  // The length 10 is given because the literal holds zero bytes, at which a plain conversion to
  // string would stop.
  EXPECT_EQ(slurp(path), std::string("aXYdef\0\0Z!", 10));
}

TEST(OutputFile, AnUncommittedFileLeavesWhatWasThere) {
  testing_support::TempDir dir;
  const fs::path path = dir.path() / "a.txt";
  std::ofstream(path) << "old";
  {
    OutputFile f(path.string());
    f.write("new");
    // The temporary is read back through a second stream while f is still open, so the text must
    // have left f's buffer first.
    f.flush();
    EXPECT_EQ(slurp(f.tempPath()), "new");
  }
  // The block ended without a commit, so destroying f has to drop the temporary and leave the old
  // text alone.
  EXPECT_EQ(slurp(path), "old");
  EXPECT_EQ(entries(dir.path()), 1u);
}

TEST(OutputFile, WhatIsNotAFileIsRefusedBeforeATemporaryExists) {
  testing_support::TempDir dir;
  ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
  fs::create_directory(dir.path() / "folder");
  // The link is judged by what it leads to, hence "a folder" in its row.
  fs::create_symlink("folder", dir.path() / "link");
  const struct {
    fs::path path;
    const char* kind;
  } cases[] = {{dir.path() / "fifo", "a FIFO"},
               {dir.path() / "folder", "a folder"},
               {dir.path() / "link", "a folder"},
               {"/dev/null", "a device"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.string());
    EXPECT_EQ(notAnOutput(c.path), std::optional<std::string>(c.kind));
    // The constructor itself throws, before any write or commit is asked for.
    EXPECT_THROW(OutputFile{c.path.string()}, OutputError);
  }
  EXPECT_EQ(notAnOutput(dir.path() / "new"), std::nullopt);
  // Just the FIFO, the folder and the link: the refused constructors left no temporary here.
  EXPECT_EQ(entries(dir.path()), 3u);
}

}  // namespace
}  // namespace files
