// The words that follow the program's report for each kind of end.
#include "app/explain.h"

#include <gtest/gtest.h>

#include "core/fatal_sites.h"

namespace app {
namespace {

ExitContext fatal(int code, std::string folder = ".", bool given = false,
                  std::optional<uint64_t> levelBytes = std::nullopt) {
  ExitContext c;
  c.code = code;
  c.fatal = true;
  c.dataDirectory = std::move(folder);
  c.dataDirectoryGiven = given;
  c.levelFileBytes = levelBytes;
  return c;
}

// A run that ended because the program refused WORLD.DAT.
ExitContext refusedWorld(std::string folder, std::string why) {
  ExitContext c;
  c.code = 65;
  c.dataDirectory = std::move(folder);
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
      {fatal(100, ".", false, 10),
       "tarnbel: EDITOR.DAT in the current folder is 10 bytes, shorter than the 94576 bytes of a "
       "level (palette, tiles and map)"},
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

}  // namespace
}  // namespace app
