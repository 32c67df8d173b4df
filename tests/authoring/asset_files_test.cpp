// The asset tool's file layer: atomic replacement, outputs that are inputs, what files hold.
#include "authoring/asset_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/test_level.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

// Runs the asset tool's writing functions on real files in a temporary directory, then reads the
// directory back to see what is left. One half covers replacing a file: a failing writer, the
// resulting mode, a symbolic link, and targets that are not files. The other covers refusing an
// output that is the same file as an input. Errors arrive as AssetError, and the exact message is
// part of what the first two tests hold.
std::string text(const fs::path& path) {
  const std::vector<uint8_t> bytes = authoring::readFileBytes(path);
  return {bytes.begin(), bytes.end()};
}

// Counts every name in the directory, so a temporary left beside the file shows as a second entry.
int entries(const fs::path& dir) {
  int n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++n;
  return n;
}

TEST(AtomicWrite, AWriterThatFailsLeavesTheOldFileAndNoTemporary) {
  TempDir dir;
  const fs::path file = dir.path() / "E.DAT";
  authoring::writeTextFile(file, "old");
  try {
    authoring::writeFileAtomically(file, [&](const fs::path& temp) {
      EXPECT_EQ(temp.parent_path(), file.parent_path())
          << "beside it, so the rename stays on its disk";
      // The temporary exists and holds data before the throw, so there is something to remove.
      authoring::writeTextFile(temp, "half");
      throw authoring::AssetError(temp.string() + ": write failed (No space left on device)");
    });
    ADD_FAILURE() << "no error";
  } catch (const authoring::AssetError& e) {
    // The message names the file asked for, not the temporary.
    EXPECT_EQ(std::string(e.what()), file.string() + ": write failed (No space left on device)");
  }
  EXPECT_EQ(text(file), "old");
  EXPECT_EQ(entries(dir.path()), 1);

  authoring::writeTextFile(file, "new");
  EXPECT_EQ(text(file), "new");
  EXPECT_EQ(entries(dir.path()), 1);
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // The mask can be read only by setting it, so it is set to 0 and put back at once.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  // With a mask of 022, for example, the file must have mode 0644.
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << "the mode of a plain create, not mkstemp's 0600";
}

TEST(AtomicWrite, ALinkIsWrittenThroughAndWhatIsNotAFileIsRefused) {
  TempDir dir;
  authoring::writeTextFile(dir.path() / "real.DAT", "old");
  // The link's target is relative, so it is resolved from the link's own directory, not the
  // working one.
  fs::create_symlink("real.DAT", dir.path() / "link.DAT");
  authoring::writeTextFile(dir.path() / "link.DAT", "new");
  // Renaming a temporary onto the link's own name would have put a plain file in the link's place.
  EXPECT_TRUE(fs::is_symlink(dir.path() / "link.DAT"));
  EXPECT_EQ(text(dir.path() / "real.DAT"), "new");

  fs::create_directory(dir.path() / "sub");
  // Opening a fifo to write waits for a reader, and there is none here, so the refusal has to come
  // before any such open.
  ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
  for (const fs::path& target : {dir.path() / "sub", dir.path() / "fifo", fs::path("/dev/null")}) {
    SCOPED_TRACE(target.string());
    try {
      authoring::writeTextFile(target, "x");
      ADD_FAILURE() << "no error";
    } catch (const authoring::AssetError& e) {
      EXPECT_EQ(std::string(e.what()),
                target.string() + ": is not a regular file; give the name of a file to write");
    }
  }
  EXPECT_TRUE(fs::is_directory(dir.path() / "sub"));
  EXPECT_TRUE(fs::is_fifo(dir.path() / "fifo"));
}

TEST(OutputsAndInputs, AnOutputThatIsAnInputUnderAnyNameIsRefused) {
  TempDir dir;
  const fs::path in = dir.path() / "world.tmx";
  authoring::writeTextFile(in, "<map/>");
  fs::create_symlink("world.tmx", dir.path() / "alias.tmx");
  struct Case {
    fs::path output;
    bool refused;
  };
  // The last output does not exist yet, and that must not count as an error.
  const Case cases[] = {
      {in, true},
      {dir.path() / "." / "world.tmx", true},
      {dir.path() / "alias.tmx", true},
      {dir.path() / "E.DAT", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output.string());
    // The inputs start with an empty path, which must neither match an output nor stop the
    // comparison with the one after it.
    if (c.refused)
      EXPECT_THROW(authoring::refuseOverwritingInputs(c.output, {fs::path(), in}),
                   authoring::AssetError);
    else
      EXPECT_NO_THROW(authoring::refuseOverwritingInputs(c.output, {fs::path(), in}));
  }
}

}  // namespace
