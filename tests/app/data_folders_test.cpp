// The order in which the game looks for its data, and what it finds there.
#include "app/data_folders.h"
#include "app/data_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <span>

#include "files/install_layout.h"
#include "graphics/level.h"
#include "support/test_level.h"

namespace app {
namespace {

// The places, the folders among them that hold a level, and the folder chosen after trying
// `tried` in that order.
struct Case {
  const char* what;
  DataPlaces places;
  // Stands in for the disk: the search asks about a folder and gets its answer from this set, so
  // none of these paths has to exist.
  std::set<std::string> withLevel;
  std::string folder;
  // Includes the chosen folder, and so ends with it when the search finds a level.
  std::vector<std::string> tried;
};

void expectChoices(std::span<const Case> cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The real search with a made-up answer to "does this folder hold a level"; only the order and
    // the choice are under test.
    const DataChoice choice = chooseDataFolder(
        c.places, [&](const std::string& folder) { return c.withLevel.count(folder) > 0; });
    EXPECT_EQ(choice.folder, c.folder);
    // Comparing the whole list also proves that the search stops at its first hit, since a place
    // asked about afterwards would appear here.
    EXPECT_EQ(choice.tried, c.tried);
  }
}

// An installation's data lies beside its game folder; an executable elsewhere has none.
TEST(DataFolders, TheInstalledDataIsOnlyThatOfAnExecutableInTheGameFolder) {
  struct Installed {
    const char* executable;
    // Where executables are installed, relative to the installation's root; it may be several
    // folders deep, as "lib/games" is.
    const char* gameFolder;
    // The way from the game folder to the data, so an installation can be moved as a whole and
    // still find it.
    const char* dataFromGame;
    // Empty when the executable does not lie in the game folder.
    std::string data;
  };
  // For /opt/t/lib/games/tarnbel the folder ends in lib/games, and ../../share/tarnbel from there
  // gives /opt/t/share/tarnbel. Whole folder names have to match: bin/games is not lib/games, and
  // games-old is not games. A bare "tarnbel" names no folder at all, so nothing can be derived
  // from it.
  const Installed cases[] = {
      {"/usr/games/tarnbel", "games", "../share/tarnbel", "/usr/share/tarnbel"},
      {"/tmp/moved/games/tarnbel", "games", "../share/tarnbel", "/tmp/moved/share/tarnbel"},
      {"/opt/t/lib/games/tarnbel", "lib/games", "../../share/tarnbel", "/opt/t/share/tarnbel"},
      {"/opt/t/bin/games/tarnbel", "lib/games", "../../share/tarnbel", ""},
      {"/work/build/release/src/app/tarnbel", "games", "../share/tarnbel", ""},
      {"/work/games-old/tarnbel", "games", "../share/tarnbel", ""},
      {"tarnbel", "games", "../share/tarnbel", ""},
  };
  for (const Installed& c : cases)
    EXPECT_EQ(files::installedDataBeside(c.executable, c.gameFolder, c.dataFromGame), c.data)
        << c.executable << " with " << c.gameFolder;
  // With none, the search ends with the XDG places.
  const Case noInstallation[] = {{"not installed",
                                  {.xdgDataHome = "/h", .xdgDataDirs = "/a"},
                                  {},
                                  ".",
                                  {".", "/h/tarnbel", "/a/tarnbel"}}};
  expectChoices(noInstallation);
}

TEST(DataFolders, GivenFirstThenTheCurrentFolderThenTheXdgPlacesThenTheInstallation) {
  // Both xdgDataHome and home are set, and no path under /root is expected below: XDG_DATA_HOME
  // replaces the default made from the home folder. The XDG places get "/tarnbel" added, while the
  // installed folder is used as it stands.
  const DataPlaces xdg{
      .xdgDataHome = "/h", .xdgDataDirs = "/a:/b", .home = "/root", .installed = "/i"};
  // With no XDG variables the defaults apply: /root/.local/share, then /usr/local/share and
  // /usr/share. The last of them yields /usr/share/tarnbel, the same as the installed folder,
  // which must then be tried only once.
  const DataPlaces bare{.home = "/root", .installed = "/usr/share/tarnbel"};
  // A given folder ends the matter: "w" is chosen without a level though "." and "/i" have one.
  // When no place has a level the choice falls back to ".", although every place was tried.
  const Case cases[] = {
      {"given, even without a level", {.given = "w", .installed = "/i"}, {".", "/i"}, "w", {"w"}},
      {"the current folder", xdg, {".", "/a/tarnbel"}, ".", {"."}},
      {"XDG_DATA_HOME before the data dirs",
       xdg,
       {"/h/tarnbel", "/a/tarnbel"},
       "/h/tarnbel",
       {".", "/h/tarnbel"}},
      {"the data dirs in order",
       xdg,
       {"/b/tarnbel", "/i"},
       "/b/tarnbel",
       {".", "/h/tarnbel", "/a/tarnbel", "/b/tarnbel"}},
      {"the installation last",
       xdg,
       {"/i"},
       "/i",
       {".", "/h/tarnbel", "/a/tarnbel", "/b/tarnbel", "/i"}},
      {"nowhere: the current folder, as the game always read",
       xdg,
       {},
       ".",
       {".", "/h/tarnbel", "/a/tarnbel", "/b/tarnbel", "/i"}},
      {"the defaults, each place once",
       bare,
       {},
       ".",
       {".", "/root/.local/share/tarnbel", "/usr/local/share/tarnbel", "/usr/share/tarnbel"}},
  };
  expectChoices(cases);
}

TEST(DataFolders, OnWindowsTheCurrentFolderThenAppDataThenTheExecutables) {
  // The XDG, home and installed places are filled in on purpose: under the Windows convention none
  // of them may show up among the folders tried.
  const DataPlaces windows{.xdgDataHome = "/h",
                           .home = "/root",
                           .installed = "/i",
                           .convention = DataConvention::windows,
                           .executableFolder = "C:\\Games\\Tarnbel",
                           .appData = "C:\\Users\\Ann\\AppData\\Roaming"};
  DataPlaces trailing = windows;
  // Ends in a backslash already, so joining must not add a second one: the place tried is
  // D:\Roaming\Tarnbel.
  trailing.appData = "D:\\Roaming\\";
  DataPlaces bare = windows;
  // Unset rather than empty: a place that is not known is left out of the search.
  bare.executableFolder.reset();
  bare.appData.reset();
  // The application's folder is added to %APPDATA%, whereas the executable's folder is searched as
  // it is.
  const std::string appData = "C:\\Users\\Ann\\AppData\\Roaming\\Tarnbel";
  const Case cases[] = {
      {"given, with drive and backslashes",
       {.given = "E:\\worlds\\mine", .convention = DataConvention::windows},
       {},
       "E:\\worlds\\mine",
       {"E:\\worlds\\mine"}},
      {"the current folder first", windows, {".", appData, "C:\\Games\\Tarnbel"}, ".", {"."}},
      // The executable's folder always holds the demo: were it first, the player's own world
      // would never play.
      {"the user's world before the installed demo",
       windows,
       {"C:\\Games\\Tarnbel", appData},
       appData,
       {".", appData}},
      {"then beside the executable, and no XDG place nor installed share folder",
       windows,
       {"C:\\Games\\Tarnbel", "/h/tarnbel", "/i"},
       "C:\\Games\\Tarnbel",
       {".", appData, "C:\\Games\\Tarnbel"}},
      {"%APPDATA% given with its backslash",
       trailing,
       {},
       ".",
       {".", "D:\\Roaming\\Tarnbel", "C:\\Games\\Tarnbel"}},
      {"neither known: the current folder alone", bare, {}, ".", {"."}},
  };
  expectChoices(cases);
}

// The folder the search chose is named; one the player gave, or none found, is not.
TEST(DataFolders, TheChosenFolderIsNamedOnlyWhenTheSearchFoundIt) {
  const DataPlaces xdg{.xdgDataHome = "/h", .xdgDataDirs = "/a", .installed = "/i"};
  const std::string tail =
      ", the first data folder that holds EDITOR.DAT (--data DIR plays another)";
  struct Named {
    const char* what;
    DataPlaces places;
    std::set<std::string> withLevel;
    // Empty when the name of the current folder is not known; the line then leaves out the
    // parentheses.
    std::string currentFolder;
    // No value means that nothing is to be said.
    std::optional<std::string> line;
  };
  const Named cases[] = {
      {"a later place",
       xdg,
       {"/a/tarnbel", "/i"},
       "/w",
       "tarnbel: playing the world in /a/tarnbel" + tail},
      {"the current folder, by its name",
       xdg,
       {"."},
       "/home/ann/w",
       "tarnbel: playing the world in the current folder (/home/ann/w)" + tail},
      {"the current folder, its name unknown",
       xdg,
       {"."},
       "",
       "tarnbel: playing the world in the current folder" + tail},
      {"given", {.given = "/g"}, {"/g"}, "/w", std::nullopt},
      {"given, without a level", {.given = "/g"}, {}, "/w", std::nullopt},
      {"none holds a level", xdg, {}, "/w", std::nullopt},
  };
  for (const Named& c : cases) {
    SCOPED_TRACE(c.what);
    const DataChoice choice = chooseDataFolder(
        c.places, [&](const std::string& folder) { return c.withLevel.count(folder) > 0; });
    // The line needs the whole choice, not just its folder: "." is chosen both when the current
    // folder holds a level, which is told, and when no place does, which is not.
    EXPECT_EQ(chosenFolderLine(choice, c.currentFolder), c.line);
  }
}

// The data files are found once, as DOS finds names, and the level read then: in full up to
// the look limit, its start whatever its size, and never when it is no regular file.
TEST(DataFolders, AFolderIsLookedAtOnceAsDosFindsItsNames) {
  namespace fs = std::filesystem;
  testing_support::TempDir dir;
  // Ten bytes longer than a level, so that the first case shows the start being cut to a level's
  // size while the file is still read in full. The 7s tell bytes really read from the zeros that
  // resize_file adds.
  const std::vector<uint8_t> level(graphics::levelFileBytes + 10, 7);
  struct Case {
    const char* what;
    // The level has to come first, as its size is read from the front of this list below. An empty
    // regular file cannot be written here, since size 0 makes a FIFO.
    std::vector<std::pair<const char*, std::size_t>> files;  // name, size (0: a FIFO)
    // As spelled on disk, or the upper-case name when the folder has no such file.
    const char *level, *sprites, *world;                     // the names found
    // In full means the whole file, not a complete level: the 100 bytes of editor.dat count.
    bool whole;                                              // the level read in full
    // The smaller of the file's size and a level's, 0 when nothing could be read: 100 for the
    // short file, graphics::levelFileBytes for the one past the look limit.
    std::size_t start;                                       // the size of its start
  } cases[] = {
      {"exact names",
       {{"EDITOR.DAT", level.size()}, {"SPRITELIB.DAT", 3}},
       "EDITOR.DAT",
       "SPRITELIB.DAT",
       "WORLD.DAT",
       true,
       graphics::levelFileBytes},
      {"names in other cases",
       {{"editor.dat", 100}, {"SpriteLib.Dat", 3}, {"world.DAT", 1}},
       "editor.dat",
       "SpriteLib.Dat",
       "world.DAT",
       true,
       100},
      {"no level", {}, "EDITOR.DAT", "SPRITELIB.DAT", "WORLD.DAT", false, 0},
      {"a FIFO as the level, not read",
       {{"EDITOR.DAT", 0}},
       "EDITOR.DAT",
       "SPRITELIB.DAT",
       "WORLD.DAT",
       false,
       0},
      {"a level past the look limit",
       {{"Editor.dat", levelLookLimitBytes + 1}},
       "Editor.dat",
       "SPRITELIB.DAT",
       "WORLD.DAT",
       false,
       graphics::levelFileBytes},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh folder for each case, so that no file of an earlier one can be found.
    const fs::path folder = dir.path() / std::to_string(n++);
    fs::create_directory(folder);
    for (const auto& [name, size] : c.files) {
      if (size == 0) {
        // Opening a FIFO to read waits for a writer, and there is none: a search that opened it
        // would hang here instead of failing.
        ASSERT_EQ(::mkfifo((folder / name).c_str(), 0600), 0);
      } else if (size > level.size()) {
        testing_support::writeFile(folder / name, level);
        fs::resize_file(folder / name, size);  // sparse: nothing written past the level
      } else {
        testing_support::writeFile(
            folder / name, {level.begin(), level.begin() + static_cast<std::ptrdiff_t>(size)});
      }
    }
    const DataFolder d = findDataFiles(folder.string());
    EXPECT_EQ(d.name, folder.string());
    EXPECT_EQ(d.level.filename(), c.level);
    EXPECT_EQ(d.sprites.filename(), c.sprites);
    EXPECT_EQ(d.world.filename(), c.world);
    // Past the look limit the full bytes are absent but the start is still there, so code that
    // needs only the beginning should use levelStart.
    EXPECT_EQ(d.levelBytes.has_value(), c.whole);
    if (d.levelBytes) {
      EXPECT_EQ(d.levelBytes->size(), c.files.front().second);
    }
    EXPECT_EQ(
        d.levelStart,
        std::vector<uint8_t>(level.begin(), level.begin() + static_cast<std::ptrdiff_t>(c.start)));
    // Any bytes at all make it a level file, even the 100 that are too few to play; a missing file
    // and a FIFO do not.
    EXPECT_EQ(holdsLevelFile(d), c.start > 0);
    EXPECT_EQ(d.memory, nullptr);
  }
}

}  // namespace
}  // namespace app
