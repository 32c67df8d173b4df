// Every fatal site with its words: each one made to fire in a running program, its report and
// the line that follows it as the game prints them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "app/explain.h"
#include "core/fatal_sites.h"
#include "driver/program.h"
#include "driver/world_file.h"
#include "graphics/level.h"
#include "support/program_run.h"
#include "support/test_level.h"
#include "support/test_sprites.h"

namespace app {
namespace {

namespace fs = std::filesystem;
namespace site = core::fatalSite;
using Bytes = std::vector<uint8_t>;

// The four start-up blocks in whole paragraphs, as the runtime hands them out.
constexpr uint32_t startUpHeapBytes = 57200 + 37184 + 64000 + 64000;

std::string reportOf(int code, core::FarPtr at) {
  char text[48];
  std::snprintf(text, sizeof text, "Runtime error %d at %04X:%04X.\r\n", code, at.segment,
                at.offset);
  return text;
}

class FatalSiteWords : public testing_support::ProgramRun {
 protected:
  struct Firing {
    const core::FatalSite* site;
    const char* how;
    std::function<void()> setUp;  // the data folder, after the level is written
    uint32_t heapLimit = platform::Runtime::defaultHeapLimitBytes;
    // Called after the first frame, for the checks no data can reach: the program's own tables
    // indexed as the engine indexes them, out of range.
    std::function<void(driver::Program&)> afterFirstFrame = nullptr;
    int code = 0;      // the report's number; 0 for the site's own error
    std::string line;  // what follows the report on standard error
  };

  void write(const char* name, const Bytes& bytes) {
    testing_support::writeFile(dir.path() / name, bytes);
  }
  void writeWorld(const driver::WorldFile& world) {
    write("WORLD.DAT", driver::encodeWorldFile(world));
  }
  void writeSong(std::vector<Bytes> channels) {
    driver::WorldFile world = driver::builtinWorld();
    world.channels = std::move(channels);
    writeWorld(world);
  }

  // Fires `c` in a data folder of its own (the test's folder emptied) and returns the line the
  // game prints after the program's report, as the desktop, headless and the page do.
  std::string fire(const Firing& c) {
    for (const fs::directory_entry& e : fs::directory_iterator(dir.path())) fs::remove_all(e);
    level.write(dir.path() / driver::levelFileName);
    write(driver::spriteFileName,
          testing_support::encodeSpriteLibrary(testing_support::testFigures()));
    c.setUp();
    ExitContext context;
    context.data = findDataFiles(dir.path().string());
    context.dataDirectoryGiven = true;
    context.dataPlace = "the folder w";
    lookAtLevelFile(context);
    driver::ProgramOptions options{.lastFrame = 100};
    if (c.afterFirstFrame) {
      options.framePresented = [&](uint32_t frame) {
        if (frame == 1) c.afterFirstFrame(*program);
      };
    }
    const int code = run(std::move(options), {}, c.heapLimit);
    const core::Termination& end = machine->runtime().lastTermination();
    const int expected = c.code ? c.code : static_cast<int>(*c.site->error);
    EXPECT_EQ(code, expected);
    EXPECT_TRUE(end.fatal);
    EXPECT_EQ(end.errorAddress, c.site->at);
    const std::string report = reportOf(expected, c.site->at);
    EXPECT_TRUE(out.str().ends_with(report)) << out.str();
    // The program's end as the session hands it to the desktop and the page.
    SessionResult result;
    result.code = code;
    result.programEnded = true;
    result.programCode = code;
    result.fatal = end.fatal;
    result.errorAddress = end.errorAddress;
    return explainSessionEnd(std::move(context), result).value_or("");
  }
};

TEST_F(FatalSiteWords, EverySiteFiresWithItsReportAndItsWords) {
  const auto nothing = [] {};
  const std::string levelName = driver::levelFileName;
  const Firing cases[] = {
      {&site::levelMapAllocation, "no heap at all", nothing, 0, nullptr, 0,
       "tarnbel: the game ran out of memory, allocating the map's 57200 bytes"},
      {&site::tileBlockAllocation, "a heap for the map alone", nothing, 57200, nullptr, 0,
       "tarnbel: the game ran out of memory, allocating the tiles' 37180 bytes"},
      {&site::backgroundAllocation, "a heap for the map and the tiles", nothing, 57200 + 37184,
       nullptr, 0, "tarnbel: the game ran out of memory, allocating the background frame"},
      {&site::backBufferAllocation, "a heap a byte short of start-up's", nothing,
       startUpHeapBytes - 1, nullptr, 0,
       "tarnbel: the game ran out of memory, allocating the back frame"},
      {&site::spriteAllocation, "a heap of start-up's blocks alone", nothing, startUpHeapBytes,
       nullptr, 0, "tarnbel: the game ran out of memory, allocating the sprite library"},
      {&site::spriteFileSize, "a sprite library of 65536 bytes",
       [this] { write("SPRITELIB.DAT", Bytes(65536, 0)); },
       platform::Runtime::defaultHeapLimitBytes, nullptr, 0,
       "tarnbel: a value went out of its range: SPRITELIB.DAT is larger than the 65535 bytes the "
       "game can hold"},
      {&site::levelOpen, "no level file",
       [this] { fs::remove(dir.path() / driver::levelFileName); },
       platform::Runtime::defaultHeapLimitBytes, nullptr, 2,
       "tarnbel: there is no " + levelName + " in the folder w"},
      {&site::levelPaletteRead, "a level file shorter than its palette",
       [this] { write("EDITOR.DAT", Bytes(100, 0)); }, platform::Runtime::defaultHeapLimitBytes,
       nullptr, 100,
       "tarnbel: " + levelName +
           " in the folder w is 100 bytes, shorter than the 94576 bytes of a "
           "level (palette, tiles and map)"},
      {&site::levelTileRead, "a level file that ends in its tiles",
       [this] { write("EDITOR.DAT", Bytes(graphics::paletteBytes + 1000, 0)); },
       platform::Runtime::defaultHeapLimitBytes, nullptr, 100,
       "tarnbel: " + levelName +
           " in the folder w is 1768 bytes, shorter than the 94576 bytes of a "
           "level (palette, tiles and map)"},
      {&site::levelMapRead, "a level file that ends in its map",
       [this] {
         Bytes cut = level.bytes();
         cut.resize(cut.size() - 1);
         write("EDITOR.DAT", cut);
       },
       platform::Runtime::defaultHeapLimitBytes, nullptr, 100,
       "tarnbel: " + levelName +
           " in the folder w is 94575 bytes, shorter than the 94576 bytes of "
           "a level (palette, tiles and map)"},
      {&site::roomRange, "a hero who starts in a room past the map's edge",
       [this] {
         driver::WorldFile world = driver::builtinWorld();
         world.actors[0].roomCol = graphics::mapColumns;
         writeWorld(world);
       },
       platform::Runtime::defaultHeapLimitBytes, nullptr, 0,
       "tarnbel: a value went out of its range: a room outside the map: an actor walked off its "
       "edge"},
      {&site::scriptNumber, "a script that counts to 256",
       [this] {
         driver::WorldFile world = driver::builtinWorld();
         world.actors[1].script = "256-";
         writeWorld(world);
       },
       platform::Runtime::defaultHeapLimitBytes, nullptr, 0,
       "tarnbel: a value went out of its range: a number over 255 in an actor's script"},
      {&site::musicInstrument, "a song with a letter past N",
       [this] {
         writeSong({{'B', 0x04, 0x3F, 'a', 8, 'Z'}});
       },
       platform::Runtime::defaultHeapLimitBytes, nullptr, 0,
       "tarnbel: a value went out of its range: an instrument letter after N in a song"},
      {&site::musicNote, "a song with a pitch byte below 'a'",
       [this] {
         writeSong({{'B', 0x03, 0x40, 5}});
       },
       platform::Runtime::defaultHeapLimitBytes, nullptr, 0,
       "tarnbel: a value went out of its range: a byte in a song's pitch place that is no note"},
      {&site::musicStream, "a song without its end",
       [this] {
         writeSong({{'B', 0x03, 0x30, 'a', 5}});
       },
       platform::Runtime::defaultHeapLimitBytes, nullptr, 0,
       "tarnbel: a value went out of its range: a song read past its end"},
      // No file or input reaches these: the tables are as large as the program ever indexes.
      {&site::keyTableIndex, "key 0 looked up", nothing, platform::Runtime::defaultHeapLimitBytes,
       [](driver::Program& p) { p.keyboard.keyTable[0]; }, 0,
       "tarnbel: a value went out of its range: a key outside the key table"},
      {&site::actorIndex, "actor 0 looked up", nothing, platform::Runtime::defaultHeapLimitBytes,
       [](driver::Program& p) { p.actorTable[0]; }, 0,
       "tarnbel: a value went out of its range: an actor number outside the actor table"},
      {&site::drawOrderPosition, "draw position 65 looked up", nothing,
       platform::Runtime::defaultHeapLimitBytes, [](driver::Program& p) { p.world.drawOrder[65]; },
       0,
       "tarnbel: a value went out of its range: a position in the drawing order outside 1 to 64"},
      {&site::musicChannel, "a tenth channel played", nothing,
       platform::Runtime::defaultHeapLimitBytes,
       [](driver::Program& p) {
         p.music.musicChannelCount = 10;
         static const uint8_t end[] = {0x00};
         for (auto& stream : p.music.channelStream) stream = end;
         p.music.channelPosition.fill(0);
         p.music.channelWait.fill(0);
       },
       0, "tarnbel: a value went out of its range: a music channel outside the chip's nine"},
  };
  std::set<const core::FatalSite*> fired;
  for (const Firing& c : cases) {
    SCOPED_TRACE(c.how);
    EXPECT_EQ(fire(c), c.line);
    // The words are the site's own: a site with an error of its own carries them, and the
    // line says them; the level file's sites leave it to the error.
    if (c.site->error) {
      ASSERT_NE(c.site->words, nullptr);
      EXPECT_TRUE(c.line.ends_with(c.site->words)) << c.site->words;
    } else {
      EXPECT_EQ(c.site->words, nullptr);
      EXPECT_EQ(c.site->at.segment, core::codeSegment::level);
    }
    fired.insert(c.site);
  }

  // Every site fires here but the level file's close, which fails only for a handle DOS never
  // gave out.
  for (const core::FatalSite* s : core::fatalSites) {
    SCOPED_TRACE(testing::Message() << std::hex << s->at.segment << ":" << s->at.offset);
    EXPECT_EQ(fired.count(s) == 1, s != &site::levelClose);
    EXPECT_EQ(core::fatalSiteAt(s->at), s);
  }
}

// The table that reports are looked up in holds every site the header defines, so no site can
// end the game without its words.
TEST(FatalSites, TheLookupHoldsEverySiteDefined) {
  std::ifstream header(TARNBEL_ASSETS_DIR "/../src/core/fatal_sites.h");
  ASSERT_TRUE(header);
  std::size_t defined = 0;
  for (std::string line; std::getline(header, line);)
    if (line.starts_with("inline constexpr FatalSite ")) ++defined;
  EXPECT_EQ(defined, std::size(core::fatalSites));
  EXPECT_EQ(core::fatalSiteAt({0x1000, 0x0013}), nullptr);
}

}  // namespace
}  // namespace app
