// The order in which the game looks for its data.
#include "app/data_folders.h"

#include <gtest/gtest.h>

#include <set>
#include <span>

namespace app {
namespace {

// The places, the folders among them that hold a level, and the folder chosen after trying
// `tried` in that order.
struct Case {
  const char* what;
  DataPlaces places;
  std::set<std::string> withLevel;
  std::string folder;
  std::vector<std::string> tried;
};

void expectChoices(std::span<const Case> cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DataChoice choice = chooseDataFolder(
        c.places, [&](const std::string& folder) { return c.withLevel.count(folder) > 0; });
    EXPECT_EQ(choice.folder, c.folder);
    EXPECT_EQ(choice.tried, c.tried);
  }
}

// An installation's data lies beside its game folder; an executable elsewhere has none.
TEST(DataFolders, TheInstalledDataIsOnlyThatOfAnExecutableInTheGameFolder) {
  struct Installed {
    const char* executable;
    const char* gameFolder;
    const char* dataFromGame;
    std::string data;
  };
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
    EXPECT_EQ(installedDataBeside(c.executable, c.gameFolder, c.dataFromGame), c.data)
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
  const DataPlaces xdg{
      .xdgDataHome = "/h", .xdgDataDirs = "/a:/b", .home = "/root", .installed = "/i"};
  const DataPlaces bare{.home = "/root", .installed = "/usr/share/tarnbel"};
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
  const DataPlaces windows{.xdgDataHome = "/h",
                           .home = "/root",
                           .installed = "/i",
                           .convention = DataConvention::windows,
                           .executableFolder = "C:\\Games\\Tarnbel",
                           .appData = "C:\\Users\\Ann\\AppData\\Roaming"};
  DataPlaces trailing = windows;
  trailing.appData = "D:\\Roaming\\";
  DataPlaces bare = windows;
  bare.executableFolder.reset();
  bare.appData.reset();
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
    std::string currentFolder;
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
    EXPECT_EQ(chosenFolderLine(choice, c.currentFolder), c.line);
  }
}

}  // namespace
}  // namespace app
