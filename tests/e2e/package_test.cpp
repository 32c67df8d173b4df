// End to end: the Debian package, built from this build, installed into a scratch root, and
// the installed game played from an empty folder with no --data.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>

#include "e2e/process.h"
#include "support/test_level.h"

namespace {

TEST(DebianPackage, InstallsTheGameItsWorldManPagesMenuEntryAndIcons) {
  for (const char* tool : {"cpack", "dpkg", "dpkg-deb", "dpkg-shlibdeps"}) {
    if (!e2e::onPath(tool))
      GTEST_SKIP() << tool << " is missing, so no package can be built and installed here";
  }
  if (!PACKAGE_FROM_RELEASE) GTEST_SKIP() << "the package is made from the release build";
  testing_support::TempDir dir;
  const std::string d = dir.path().string();
  const e2e::Result made = e2e::runCommand("cpack --config " CPACK_CONFIG " -B " + d + "/out");
  ASSERT_EQ(made.exitCode, 0) << made.output;
  const e2e::Result deb = e2e::runCommand("ls " + d + "/out/tarnbel_*.deb");
  ASSERT_EQ(deb.exitCode, 0) << deb.output;
  const std::string package = deb.output.substr(0, deb.output.find('\n'));

  // Dependencies come from the libraries the programs link.
  const e2e::Result depends = e2e::runCommand("dpkg-deb -f " + package + " Depends");
  for (const char* lib : {"libsdl2-2.0-0", "libadplug", "libsoxr0", "libavcodec", "libc6"})
    EXPECT_NE(depends.output.find(lib), std::string::npos) << depends.output;

  // A root of our own, with an empty package database: nothing of the system's changes.
  const std::string root = d + "/root";
  ASSERT_EQ(e2e::runCommand("mkdir -p " + root + "/var/lib/dpkg/info " + root +
                            "/var/lib/dpkg/updates && touch " + root + "/var/lib/dpkg/status")
                .exitCode,
            0);
  const e2e::Result installed = e2e::runCommand("dpkg --root=" + root +
                                                " --force-depends --force-not-root "
                                                "--force-script-chrootless --install " +
                                                package);
  if (installed.exitCode != 0)
    GTEST_SKIP() << "dpkg cannot install into a scratch root here: " << installed.output;

  std::set<std::string> files;
  std::istringstream list(e2e::runCommand("cd " + root + " && find usr -type f | sort").output);
  for (std::string f; std::getline(list, f);) files.insert(f);
  std::set<std::string> expected = {
      "usr/games/tarnbel",
      "usr/games/tarnbel-assets",
      "usr/lib/games/tarnbel/tarnbel-video.so",
      "usr/share/applications/tarnbel.desktop",
      "usr/share/doc/tarnbel/README.md",
      "usr/share/doc/tarnbel/changelog.gz",
      "usr/share/doc/tarnbel/copyright",
      "usr/share/doc/tarnbel/world-file.md",
      "usr/share/icons/hicolor/16x16/apps/tarnbel.png",
      "usr/share/icons/hicolor/32x32/apps/tarnbel.png",
      "usr/share/icons/hicolor/48x48/apps/tarnbel.png",
      "usr/share/icons/hicolor/64x64/apps/tarnbel.png",
      "usr/share/icons/hicolor/128x128/apps/tarnbel.png",
      "usr/share/icons/hicolor/256x256/apps/tarnbel.png",
      "usr/share/man/man1/tarnbel-assets.1.gz",
      "usr/share/man/man6/tarnbel.6.gz",
      "usr/share/tarnbel/EDITOR.DAT",
      "usr/share/tarnbel/SPRITELIB.DAT",
  };
  // The example worlds: each folder of assets/worlds, what the build packed beside every
  // source it was packed from, so that a copy is an editable world.
  for (const auto& world : std::filesystem::directory_iterator(TARNBEL_ASSETS_DIR "/worlds")) {
    if (!world.is_directory()) continue;
    const std::string place = "usr/share/tarnbel/worlds/" + world.path().filename().string() + "/";
    for (const char* packed : {"EDITOR.DAT", "SPRITELIB.DAT", "WORLD.DAT"})
      expected.insert(place + packed);
    for (const auto& source : std::filesystem::directory_iterator(world.path()))
      if (source.is_regular_file()) expected.insert(place + source.path().filename().string());
  }
  ASSERT_TRUE(expected.count("usr/share/tarnbel/worlds/lanterns/world.tmx"));
  // The page export-html takes, when the web build was there when the package was made; ./check
  // builds it first where it can and says so (TARNBEL_WEB_BUILT=1), and then it must be.
  const bool webBuilt =
      std::filesystem::is_regular_file(std::filesystem::path(TARNBEL_WEB_PAGE_DIR) / "index.html");
  if (const char* said = std::getenv("TARNBEL_WEB_BUILT"); said && std::string(said) == "1") {
    EXPECT_TRUE(webBuilt) << "the web build is not in " << TARNBEL_WEB_PAGE_DIR
                          << " as the package is made";
  }
  if (webBuilt)
    for (const char* name : {"index.html", "opl.wasm", "opl_worklet.js", "page.css", "page.js",
                             "tarnbel.js", "tarnbel.wasm"})
      expected.insert(std::string("usr/share/tarnbel/web/") + name);
  EXPECT_EQ(files, expected);

  // From an empty folder the installed game finds its world beside itself: the scratch root is
  // not where the system's data lives, and no XDG place holds it.
  ASSERT_EQ(e2e::runCommand("mkdir " + d + "/empty").exitCode, 0);
  const e2e::Result played = e2e::runCommand(
      "cd " + d + "/empty && XDG_DATA_HOME=" + d + "/none XDG_DATA_DIRS=" + d + "/none " + root +
      "/usr/games/tarnbel --headless --frames 3 --screenshot 1:a.png");
  EXPECT_EQ(played.exitCode, 0) << played.output;
  EXPECT_EQ(played.output,
            e2e::playingLine(root + "/usr/share/tarnbel") + "Thank you for using Tarnbel\r\n");
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "empty" / "a.png"));
  // The video encoders come from their module, where the package put it.
  const e2e::Result clip =
      e2e::runCommand("cd " + d + "/empty && XDG_DATA_DIRS=" + d + "/none " + root +
                      "/usr/games/tarnbel --headless --frames 5 --video a.gif");
  EXPECT_EQ(clip.exitCode, 0) << clip.output;
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "empty" / "a.gif"));
  const e2e::Result man = e2e::runCommand("man -l " + root + "/usr/share/man/man6/tarnbel.6.gz");
  EXPECT_NE(man.output.find("TARNBEL(6)"), std::string::npos) << man.output;
  // The manual points at the world file's description where the package put it.
  EXPECT_NE(man.output.find("/usr/share/doc/tarnbel/world-file.md"), std::string::npos)
      << man.output;

  // The installed Lanterns plays: its frame is the build's Lanterns', not the demo's.
  const std::string lanterns = root + "/usr/share/tarnbel/worlds/lanterns";
  for (const auto& [data, shot] :
       {std::pair{lanterns, "lanterns.png"},
        std::pair{std::string(BUILD_DIR "/worlds/lanterns"), "built.png"},
        std::pair{root + "/usr/share/tarnbel", "demo.png"}}) {
    const e2e::Result run =
        e2e::runCommand("cd " + d + "/empty && " + root + "/usr/games/tarnbel --data " + data +
                        " --headless --frames 30 --screenshot 30:" + shot);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, "Thank you for using Tarnbel\r\n");
  }
  const std::string empty = d + "/empty/";
  EXPECT_EQ(e2e::runCommand("cmp " + empty + "lanterns.png " + empty + "built.png").exitCode, 0);
  EXPECT_EQ(e2e::runCommand("cmp -s " + empty + "lanterns.png " + empty + "demo.png").exitCode, 1);
}

// What a distribution would refuse: lintian on the package, every error and warning a fault.
TEST(DebianPackage, PassesLintianClean) {
  for (const char* tool : {"cpack", "dpkg-deb", "dpkg-shlibdeps", "lintian"}) {
    if (!e2e::onPath(tool)) GTEST_SKIP() << tool << " is missing, so the package is not checked";
  }
  if (!PACKAGE_FROM_RELEASE) GTEST_SKIP() << "the package is made from the release build";
  testing_support::TempDir dir;
  const std::string d = dir.path().string();
  const e2e::Result made = e2e::runCommand("cpack --config " CPACK_CONFIG " -B " + d + "/out");
  ASSERT_EQ(made.exitCode, 0) << made.output;
  // Errors and warnings fail it; information and pedantic notes are listed, not failed.
  const e2e::Result lint =
      e2e::runCommand("lintian --fail-on error,warning " + d + "/out/*.deb 2>&1");
  EXPECT_EQ(lint.exitCode, 0) << lint.output;
  EXPECT_EQ(lint.output.find("E: "), std::string::npos) << lint.output;
  EXPECT_EQ(lint.output.find("W: "), std::string::npos) << lint.output;
}

// An installation under a prefix of its own, as cmake --install makes it, plays from an empty
// folder: the game finds the world and the video module from where it is.
TEST(Installation, UnderAnyPrefixFindsItsWorldFromWhereItIs) {
  if (!e2e::onPath("cmake")) GTEST_SKIP() << "cmake is missing";
  testing_support::TempDir dir;
  const std::string d = dir.path().string();
  const e2e::Result installed =
      e2e::runCommand("cmake --install " BUILD_DIR " --prefix " + d + "/prefix");
  ASSERT_EQ(installed.exitCode, 0) << installed.output;
  // Moved after it was installed, too.
  ASSERT_EQ(
      e2e::runCommand("mv " + d + "/prefix " + d + "/moved && mkdir " + d + "/empty").exitCode, 0);
  const std::string game = d + "/moved/games/tarnbel";
  const std::string nowhere = "XDG_DATA_HOME=" + d + "/none XDG_DATA_DIRS=" + d + "/none ";
  const e2e::Result played = e2e::runCommand("cd " + d + "/empty && " + nowhere + game +
                                             " --headless --frames 3 --video a.gif");
  EXPECT_EQ(played.exitCode, 0) << played.output;
  EXPECT_EQ(played.output,
            e2e::playingLine(d + "/moved/share/tarnbel") + "Thank you for using Tarnbel\r\n");
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "empty" / "a.gif"));
  // And the asset tool beside it checks the world it found.
  const e2e::Result checked = e2e::runCommand(d + "/moved/games/tarnbel-assets check " + d +
                                              "/moved/share/tarnbel/EDITOR.DAT");
  EXPECT_EQ(checked.exitCode, 0) << checked.output;
  // An example world's sources, copied where a builder works, pack to the data installed
  // beside them.
  const std::string copy = d + "/mine";
  const std::string tool = d + "/moved/games/tarnbel-assets";
  const e2e::Result packed =
      e2e::runCommand("cp -r " + d + "/moved/share/tarnbel/worlds/lanterns " + copy + " && cd " +
                      copy + " && " + tool + " pack-level world.tmx -o level.dat && " + tool +
                      " pack-sprites sprites.png -o sprites.dat && " + tool +
                      " pack-world world.tmx -o world2.dat");
  ASSERT_EQ(packed.exitCode, 0) << packed.output;
  for (const auto& [packedName, installedName] :
       {std::pair{"level.dat", "EDITOR.DAT"}, std::pair{"sprites.dat", "SPRITELIB.DAT"},
        std::pair{"world2.dat", "WORLD.DAT"}})
    EXPECT_EQ(e2e::runCommand("cmp " + copy + "/" + packedName + " " + copy + "/" + installedName)
                  .exitCode,
              0)
        << packedName;
  // Its export-html takes the page installed beside it when the web build was there to be
  // installed, and says that it was not otherwise.
  const bool pageBuilt =
      std::filesystem::is_regular_file(std::filesystem::path(TARNBEL_WEB_PAGE_DIR) / "index.html");
  const e2e::Result exported = e2e::runCommand("cd " + d + "/empty && " + tool + " export-html " +
                                               copy + "/world.tmx -o lanterns.html");
  if (pageBuilt) {
    EXPECT_EQ(exported.exitCode, 0) << exported.output;
    EXPECT_TRUE(std::filesystem::is_regular_file(d + "/moved/share/tarnbel/web/tarnbel.wasm"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "empty" / "lanterns.html"));
  } else {
    EXPECT_EQ(exported.exitCode, 1);
    EXPECT_NE(exported.output.find("none in " + d +
                                   "/moved/share/tarnbel/web (this installation's: it was "
                                   "packaged without the web build)"),
              std::string::npos)
        << exported.output;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "empty" / "lanterns.html"));
  }
}

}  // namespace
