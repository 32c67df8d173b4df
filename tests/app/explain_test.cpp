// The words that follow the program's report for each kind of end.
#include "app/explain.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/fatal_sites.h"
#include "driver/world_file.h"
#include "support/test_level.h"
#include "support/test_sprites.h"

namespace app {
namespace {

ExitContext fatal(int code, const std::string& folder = ".", bool given = false,
                  std::optional<std::string> levelFault = std::nullopt) {
  ExitContext c;
  c.code = code;
  c.fatal = true;
  c.data = findDataFiles(folder);
  c.dataDirectoryGiven = given;
  c.levelFileFault = std::move(levelFault);
  return c;
}

// A run that ended because the program refused WORLD.DAT.
ExitContext refusedWorld(const std::string& folder, std::string why) {
  ExitContext c;
  c.code = 65;
  c.data = findDataFiles(folder);
  c.worldFault = std::move(why);
  return c;
}

TEST(ExplainExit, SaysWhatTheCodeMeansForTheRun) {
  ExitContext normal;
  ExitContext windowless;
  windowless.code = 1;
  struct Case {
    ExitContext context;
    std::optional<std::string> line;
  };
  const Case cases[] = {
      {normal, std::nullopt},
      {windowless, std::nullopt},
      {fatal(2),
       "tarnbel: there is no EDITOR.DAT in the current folder (--data DIR reads the data files "
       "from DIR)"},
      {fatal(2, "w", true), "tarnbel: there is no EDITOR.DAT in the folder w"},
      {fatal(3, "w", true),
       "tarnbel: the folder w does not exist, so EDITOR.DAT could not be read from it"},
      {fatal(100, ".", false, "is 10 bytes, shorter than the 94576 bytes of a level"),
       "tarnbel: EDITOR.DAT in the current folder is 10 bytes, shorter than the 94576 bytes of a "
       "level"},
      {fatal(100), "tarnbel: EDITOR.DAT in the current folder could not be read to its end"},
      {refusedWorld("w", "at byte 10: the actor count 1 is outside 2 to 64"),
       "tarnbel: WORLD.DAT in the folder w is not a world this game can play: at byte 10: the "
       "actor count 1 is outside 2 to 64"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.context.code);
    EXPECT_EQ(explainExit(c.context), c.line);
  }
  // The range and memory errors say what ran out, from where the program reported it.
  ExitContext offTheMap = fatal(201);
  offTheMap.errorAddress = core::fatalSite::roomRange;
  EXPECT_EQ(explainExit(offTheMap),
            "tarnbel: a value went out of its range: a room outside the map: an actor walked off "
            "its edge");
  ExitContext badSong = fatal(201);
  badSong.errorAddress = core::fatalSite::musicNote;
  EXPECT_EQ(
      explainExit(badSong),
      "tarnbel: a value went out of its range: a byte in a song's pitch place that is no note");
  ExitContext noMemory = fatal(203);
  noMemory.errorAddress = core::fatalSite::levelMapAllocation;
  EXPECT_EQ(explainExit(noMemory),
            "tarnbel: the game ran out of memory, allocating the map's 57200 bytes");
  // Every fatal code gets a line of its own.
  for (int code : {5, 201, 203, 215, 4, 77}) {
    const std::optional<std::string> line = explainExit(fatal(code));
    ASSERT_TRUE(line) << code;
    EXPECT_EQ(line->rfind("tarnbel: ", 0), 0u);
  }
}

// A session's result is explained as the same end would be, and only when the program itself
// ended: a stopped machine or a failed output has been told by the session already.
TEST(ExplainExit, ASessionIsExplainedByHowItsProgramEnded) {
  ExitContext folder;
  folder.data = findDataFiles("w");
  folder.dataDirectoryGiven = true;
  const auto session = [](int code, bool programEnded, int programCode, bool fatal) {
    SessionResult r;
    r.code = code;
    r.programEnded = programEnded;
    r.programCode = programCode;
    r.fatal = fatal;
    return r;
  };
  EXPECT_EQ(explainSessionEnd(folder, session(70, false, 2, true)), std::nullopt);
  // The program's own code counts, not the 1 that a failed output made of its end.
  EXPECT_EQ(explainSessionEnd(folder, session(1, true, 2, true)),
            "tarnbel: there is no EDITOR.DAT in the folder w");
  EXPECT_EQ(explainSessionEnd(folder, session(1, true, 0, false)), std::nullopt);
  SessionResult badSong = session(201, true, 201, true);
  badSong.errorAddress = core::fatalSite::musicNote;
  EXPECT_EQ(
      explainSessionEnd(folder, badSong),
      "tarnbel: a value went out of its range: a byte in a song's pitch place that is no note");
  SessionResult refused = session(65, true, 65, false);
  refused.worldFault = "at byte 10: the actor count 1 is outside 2 to 64";
  EXPECT_EQ(explainSessionEnd(folder, refused),
            explainExit(refusedWorld("w", *refused.worldFault)));
}

// Data folders as a player ends up with them, each looked at as the game starts and as it
// ends: what is said before the run, and after an end with the code the program gives.
TEST(ExplainExit, DataFilesTheGameWouldPlayWrongAreToldInTheSameWordsAsTheTools) {
  namespace fs = std::filesystem;
  testing_support::TempDir dir;
  const std::vector<uint8_t> level = testing_support::TestLevel::walledRooms().bytes();
  const std::vector<uint8_t> library =
      testing_support::encodeSpriteLibrary(testing_support::testFigures());
  // Sprites 0 to 27 in the test library, 0 to 12 in the short one.
  const std::vector<testing_support::SpritePicture> figures = testing_support::testFigures();
  const std::vector<uint8_t> shortLibrary = testing_support::encodeSpriteLibrary(
      std::vector<testing_support::SpritePicture>(figures.begin(), figures.begin() + 13));
  // The demo's actors, one drawn from one sprite past the library, one wholly, one from below
  // sprite 0.
  driver::WorldFile world = driver::builtinWorld();
  world.actors.insert(world.actors.end() - 1, world.actors[1]);
  const char* names[] = {"Hero", "Wisp", "Twin", "Ghost", "Boomerang"};
  for (std::size_t i = 0; i < world.actors.size(); ++i) world.actors[i].name = names[i];
  world.actors[1].spriteBase = 17;
  world.actors[2].spriteBase = -2;
  world.actors[3].spriteBase = 40;
  world.actors[3].roomCol = 13;  // not in the wisp's cell
  const std::vector<uint8_t> worldFile = driver::encodeWorldFile(world);
  const std::vector<uint8_t> map = {'<', 'm', 'a', 'p', '>'};
  std::vector<uint8_t> mapAsLevel(level.size() + 10, ' ');
  std::copy(map.begin(), map.end(), mapAsLevel.begin());
  std::vector<uint8_t> doubled = level;
  doubled.insert(doubled.end(), level.begin(), level.end());
  struct Case {
    const char* folder;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    std::vector<std::string> before;  // the warnings, in order
    int code;                         // the program's end, 0 for a normal one
    std::string after;                // the line after it, "" for none
  };
  const Case cases[] = {
      {"good", {{"EDITOR.DAT", level}, {"SPRITELIB.DAT", library}}, {}, 0, ""},
      {"map",
       {{"editor.dat", mapAsLevel}, {"SPRITELIB.DAT", library}},
       {"tarnbel: EDITOR.DAT in the folder map is a Tiled map, not a level file; to make a level "
        "of it: tarnbel-assets pack-level WORLD.tmx -o EDITOR.DAT (the game plays its first 94576 "
        "bytes as a level all the same)"},
       0,
       ""},
      {"doubled",
       {{"EDITOR.DAT", doubled}, {"SPRITELIB.DAT", library}},
       {"tarnbel: EDITOR.DAT in the folder doubled is 189152 bytes, 2 level files end to end; "
        "the game reads only the first 94576, so write the level whole, as pack-level does (the "
        "game plays its first 94576 bytes as a level all the same)"},
       0,
       ""},
      {"nosprites",
       {{"EDITOR.DAT", level}},
       {"tarnbel: there is no SPRITELIB.DAT in the folder nosprites: the game plays without its "
        "figures (the hero, the scripted character and the boomerang are not drawn)"},
       0,
       ""},
      {"pngsprites",
       {{"EDITOR.DAT", level}, {"SPRITELIB.DAT", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}}},
       {"tarnbel: SPRITELIB.DAT in the folder pngsprites is a PNG image, not a sprite library; "
        "to make a library of a sprite sheet: tarnbel-assets pack-sprites SHEET.png -o "
        "SPRITELIB.DAT: the figures will not be drawn as they should"},
       0,
       ""},
      // The game plays on; each actor's missing sprites are named.
      {"world",
       {{"EDITOR.DAT", level}, {"SPRITELIB.DAT", library}, {"world.dat", worldFile}},
       {"tarnbel: WORLD.DAT in the folder world: actor 2 \"Wisp\" is drawn from sprites 17 to "
        "28, of which SPRITELIB.DAT lacks 28 (it holds 0 to 27): those frames will not be "
        "drawn",
        "tarnbel: WORLD.DAT in the folder world: actor 3 \"Twin\" is drawn from sprites -2 to 9, "
        "of which SPRITELIB.DAT lacks -2 to -1 (it holds 0 to 27): those frames will not be drawn",
        "tarnbel: WORLD.DAT in the folder world: actor 4 \"Ghost\" is drawn from sprites 40 to "
        "51, which SPRITELIB.DAT lacks (it holds 0 to 27): it will not be seen"},
       0,
       ""},
      // The boomerang flies as sprites 25 to 27 whatever its row says.
      {"shortlibrary",
       {{"EDITOR.DAT", level}, {"SPRITELIB.DAT", shortLibrary}, {"WORLD.DAT", worldFile}},
       {"tarnbel: WORLD.DAT in the folder shortlibrary: actor 2 \"Wisp\" is drawn from sprites "
        "17 to 28, which SPRITELIB.DAT lacks (it holds 0 to 12): it will not be seen",
        "tarnbel: WORLD.DAT in the folder shortlibrary: actor 3 \"Twin\" is drawn from sprites -2 "
        "to 9, of which SPRITELIB.DAT lacks -2 to -1 (it holds 0 to 12): those frames will not be "
        "drawn",
        "tarnbel: WORLD.DAT in the folder shortlibrary: actor 4 \"Ghost\" is drawn from sprites 40 "
        "to 51, which SPRITELIB.DAT lacks (it holds 0 to 12): it will not be seen",
        "tarnbel: WORLD.DAT in the folder shortlibrary: actor 5 \"Boomerang\" (the boomerang) is "
        "drawn from sprites 25 to 27, which SPRITELIB.DAT lacks (it holds 0 to 12): it will not be "
        "seen"},
       0,
       ""},
      // The demo's own blocks in the library: nothing to say.
      {"demoworld",
       {{"EDITOR.DAT", level},
        {"SPRITELIB.DAT", library},
        {"WORLD.DAT", driver::encodeWorldFile(driver::builtinWorld())}},
       {},
       0,
       ""},
      // A world the game refuses is told by its end, not here.
      {"brokenworld",
       {{"EDITOR.DAT", level}, {"SPRITELIB.DAT", shortLibrary}, {"WORLD.DAT", {1, 2, 3}}},
       {},
       0,
       ""},
      // A library renamed as the level: too short to play, so only its end speaks.
      {"renamed",
       {{"EDITOR.DAT", library}},
       {},
       100,
       "tarnbel: EDITOR.DAT in the folder renamed is a sprite library (" +
           std::to_string(library.size()) +
           " bytes), not a level file: it belongs in SPRITELIB.DAT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    fs::create_directory(dir.path() / c.folder);
    for (const auto& [name, bytes] : c.files)
      testing_support::writeFile(dir.path() / c.folder / name, bytes);
    ExitContext context;
    context.data = findDataFiles((dir.path() / c.folder).string());
    context.dataPlace = std::string("the folder ") + c.folder;
    lookAtLevelFile(context);
    EXPECT_EQ(dataFileWarnings(context), c.before);
    context.code = c.code;
    context.fatal = c.code != 0;
    EXPECT_EQ(explainExit(context).value_or(""), c.after);
  }

  // A file given as the data folder is named for what it is.
  ExitContext file;
  file.data = findDataFiles((dir.path() / "good/EDITOR.DAT").string());
  file.dataDirectoryGiven = true;
  lookAtLevelFile(file);
  file.code = 3;
  file.fatal = true;
  EXPECT_EQ(explainExit(file).value_or(""), "tarnbel: --data " + file.data.name +
                                                " is a file, not a folder: give the folder that "
                                                "holds EDITOR.DAT and SPRITELIB.DAT");
}

}  // namespace
}  // namespace app
