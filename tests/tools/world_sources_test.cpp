// A world's actors and song as sources: the Tiled actors layer and the song file, packed into
// the world file and written back, and the checks that catch a builder's mistakes in them.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

#include "actors/start_table.h"
#include "authoring/actor_check.h"
#include "authoring/asset_files.h"
#include "authoring/tiled.h"
#include "authoring/tiled_actors.h"
#include "authoring/world_sources.h"
#include "driver/world_file.h"
#include "support/case_name.h"
#include "support/test_level.h"
#include "tools/tool_run.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;
using testing_support::tool;
using testing_support::ToolRun;

// Runs the asset tool on world sources and world files and compares what it writes, prints and
// returns with what a builder should see. The round-trip tests compare packed bytes with those of
// encodeWorldFile. The mistake tests write sources to a temporary folder, spoil one thing, then
// look for a single message from check and, for errors, for a refusal by pack-world. Scripts and
// routes are also read directly through the authoring functions, without the tool. Expected places
// are exact lines, columns and script characters, so a change to the demo, the lanterns world or
// the writers' layout can move them.
const fs::path assetsDir = TARNBEL_ASSETS_DIR;
// Holds EDITOR.DAT, the level that the unpack-level calls below turn into editable sources. Tests
// write their results to a TempDir, not here.
const fs::path dataDir = TARNBEL_DATA_DIR;

// The expected bytes come from the encoder at run time, not from a stored file, so a change to the
// format or to the built-in world moves both sides of the comparison together.
std::vector<uint8_t> builtinWorldBytes() {
  return driver::encodeWorldFile(driver::builtinWorld());
}

// Two separate sets of sources must give the same bytes: the .tmx kept in the assets folder and
// the one unpack-level generates. If only the second half fails, look at the unpacking; if only
// the first, the kept sources no longer agree with the built-in world.
TEST(WorldSources, TheDemosSourcesPackToTheBuiltinWorld) {
  TempDir dir;
  const ToolRun packed = tool(
      {"pack-world", (assetsDir / "world.tmx").string(), "-o", (dir.path() / "W.DAT").string()});
  ASSERT_EQ(packed.code, 0) << packed.err;
  // Whole files are compared, so the order of the actors and the encoding of the song count as
  // much as their values.
  EXPECT_EQ(authoring::readFileBytes(dir.path() / "W.DAT"), builtinWorldBytes());
  // And so does what unpack-level writes for a level without a world file.
  ASSERT_EQ(
      tool({"unpack-level", (dataDir / "EDITOR.DAT").string(), "-o", (dir.path() / "u").string()})
          .code,
      0);
  ASSERT_EQ(tool({"pack-world", (dir.path() / "u/world.tmx").string(), "-o",
                  (dir.path() / "U.DAT").string()})
                .code,
            0);
  EXPECT_EQ(authoring::readFileBytes(dir.path() / "U.DAT"), builtinWorldBytes());
}

// A world of its own: six actors of every kind, a boomerang of its own, a song of two
// channels with a loop and an extended duration.
driver::WorldFile ownWorld() {
  driver::WorldFile w = driver::builtinWorld();
  // In a raw string the backslashes are characters of the script themselves, so they too have to
  // survive the trip through XML.
  w.actors[1].script = R"(3r"a <b> & \"c\""2l)";  // XML's own characters in a script
  w.actors[1].speech = "Hello & <welcome>";
  // A copy, not a reference: the insert below may move the vector's elements, which would leave a
  // reference into it dangling.
  driver::WorldActor wanderer = w.actors[1];
  wanderer.name = "the wanderer";
  // An empty script has to come back empty, and this actor keeps the speech with XML characters
  // that it was copied with.
  wanderer.script.clear();
  wanderer.x = 144;
  wanderer.speechColor = 200;
  w.actors.insert(w.actors.begin() + 2, wanderer);
  // After the first insert the wall follower has moved from index 2 to index 3; the copy then goes
  // in at index 4, right behind it, and pushes the boomerang to index 5.
  driver::WorldActor second = w.actors[3];  // another wall follower
  // An actor without a name must come through the sources as well, beside the named ones.
  second.name = "";
  second.roomCol = 26;
  w.actors.insert(w.actors.begin() + 4, second);
  // Both inserts were made before the end, so the last actor is still the boomerang.
  w.actors.back().roomCol = 13;
  w.actors.back().x = 64;  // a boomerang that starts elsewhere
  // Each inner list is one channel's raw bytes. The round trip must reproduce these exact bytes
  // from the song text, not merely a song that sounds the same.
  w.channels = {{'A', 3, 0x30, 'a', 0xFF, 0x20, 'c', 5, 0x5C, 5}, {'B', 2, 0x3F, 0x7B, 9, 0}};
  return w;
}

// Goes from bytes to sources and back to bytes. Passing WORLD.DAT as a second input makes
// unpack-level write that world's actors and song, where the call without one gives the built-in
// world.
TEST(WorldSources, AWorldFileUnpacksAndPacksToTheSameBytes) {
  TempDir dir;
  const std::vector<uint8_t> bytes = driver::encodeWorldFile(ownWorld());
  authoring::writeFileBytes(dir.path() / "WORLD.DAT", bytes);
  const ToolRun unpacked =
      tool({"unpack-level", (dataDir / "EDITOR.DAT").string(), (dir.path() / "WORLD.DAT").string(),
            "-o", (dir.path() / "u").string()});
  ASSERT_EQ(unpacked.code, 0) << unpacked.err;
  const ToolRun packed = tool({"pack-world", (dir.path() / "u/world.tmx").string(), "-o",
                               (dir.path() / "again.DAT").string(), "--force"});
  ASSERT_EQ(packed.code, 0) << packed.err;
  EXPECT_EQ(authoring::readFileBytes(dir.path() / "again.DAT"), bytes);
}

// The first sprite each class of a Tiled project gives its points when they leave it unset,
// read from the project's text as Tiled lays it out: a class's members, then its name.
std::map<std::string, int> projectSprites(const std::string& project) {
  std::map<std::string, int> sprites;
  std::istringstream lines(project);
  std::string line, previous;
  // The number most recently read from a sprites member. It is stored when the class's name turns
  // up further down, and -1 stands until a first one has been read.
  int lastSprites = -1;
  bool spritesNext = false;
  while (std::getline(lines, line)) {
    // Tested before the flag is set below, so the value is taken from a line after the one with
    // the member's name, and other members' values are passed over.
    if (spritesNext && line.find("\"value\": ") != std::string::npos) {
      // The 9 is the length of the searched key with its colon and space; stoi then reads the
      // digits and stops at whatever follows them.
      lastSprites = std::stoi(line.substr(line.find("\"value\": ") + 9));
      spritesNext = false;
    }
    if (line.find("\"name\": \"sprites\"") != std::string::npos) spritesNext = true;
    if (line.find("\"type\": \"class\"") != std::string::npos) {
      // The class's name is on the line before its type, which is why the previous line is kept.
      // Here too 9 is the length of the searched text, up to and including the quote that opens
      // the name.
      const std::size_t at = previous.find("\"name\": \"");
      if (at != std::string::npos) {
        const std::size_t from = at + 9;
        sprites[previous.substr(from, previous.find('"', from) - from)] = lastSprites;
      }
    }
    previous = line;
  }
  return sprites;
}

// Ties three things together: the project file the tool writes, the copies kept with the assets,
// and the values pack-world fills in for a point that leaves them out. The .tmx is edited twice in
// turn, first to drop the properties, then to move the hero's type, and the second edit builds on
// the first.
TEST(WorldSources, TheTiledProjectsClassesAreTheKindsOfActorWithTheValuesAPointLeftUnsetTakes) {
  TempDir dir;
  ASSERT_EQ(
      tool({"unpack-level", (dataDir / "EDITOR.DAT").string(), "-o", (dir.path() / "u").string()})
          .code,
      0);
  const std::vector<uint8_t> written =
      authoring::readFileBytes(dir.path() / "u/world.tiled-project");
  // The demo's and the Lanterns' sources carry the project the tool writes.
  EXPECT_EQ(authoring::readFileBytes(assetsDir / "world.tiled-project"), written);
  EXPECT_EQ(authoring::readFileBytes(assetsDir / "worlds/lanterns/world.tiled-project"), written);
  const std::map<std::string, int> sprites =
      projectSprites(std::string(written.begin(), written.end()));
  // One entry for each kind of actor. This also guards the scan above, since a class it failed to
  // see would make the map too small.
  ASSERT_EQ(sprites.size(), std::size(authoring::actorKinds));

  // Points of a class whose sprites and colour are left unset, as Tiled saves them, take the
  // class's values; a point whose type is a property has no class to take them from.
  const std::vector<uint8_t> tmxBytes = authoring::readFileBytes(dir.path() / "u/world.tmx");
  std::string tmx(tmxBytes.begin(), tmxBytes.end());
  // Deletes each matching property from its opening bracket through its line end. The indentation
  // before it stays and joins the next line, which XML allows, and the search starts afresh until
  // none is left.
  for (const char* property : {"sprites", "colour"})
    for (std::size_t at;
         (at = tmx.find(std::string("<property name=\"") + property)) != std::string::npos;)
      tmx.erase(at, tmx.find('\n', at) + 1 - at);
  authoring::writeTextFile(dir.path() / "u/world.tmx", tmx);
  const ToolRun packed = tool(
      {"pack-world", (dir.path() / "u/world.tmx").string(), "-o", (dir.path() / "W.DAT").string()});
  ASSERT_EQ(packed.code, 0) << packed.err;
  const driver::WorldFile world =
      driver::parseWorldFile(authoring::readFileBytes(dir.path() / "W.DAT"));
  ASSERT_EQ(world.actors.size(), 4u);
  // Stops one short of the end: with four actors, i runs over 0, 1 and 2, and the boomerang in
  // last place is not compared.
  for (std::size_t i = 0; i + 1 < world.actors.size(); ++i) {
    const driver::WorldActor& a = world.actors[i];
    SCOPED_TRACE(a.name);
    // The lookup by type name throws if the project has no class of that name, so a mismatch of
    // names fails the test too.
    EXPECT_EQ(a.spriteBase, sprites.at(authoring::actorTypeName(a.type)));
    EXPECT_EQ(a.speechColor, authoring::defaultSpeechColour);
  }
  // The pattern includes line breaks and indentation, so it finds the hero only while the .tmx is
  // written in this layout; the assertion stops the test before a replace at a bad position.
  const std::size_t hero = tmx.find(" type=\"PlayerActor\">\n   <properties>\n");
  ASSERT_NE(hero, std::string::npos);
  // Turns the type attribute into a property named type. The sprites were erased above, so the
  // hero now has neither a value of his own nor a class to supply one, and check must report it.
  tmx.replace(hero, std::string(" type=\"PlayerActor\">\n   <properties>\n").size(),
              ">\n   <properties>\n    <property name=\"type\" value=\"PlayerActor\"/>\n");
  authoring::writeTextFile(dir.path() / "u/world.tmx", tmx);
  const ToolRun asProperty = tool({"check", (dir.path() / "u/world.tmx").string()});
  EXPECT_EQ(asProperty.code, 1);
  EXPECT_NE(asProperty.err.find("object 1 \"the hero\" has no sprites property"), std::string::npos)
      << asProperty.err;
}

// The demo's level and sprites with a world's sources written as a builder keeps them.
class WorldMistakes : public ::testing::Test {
 protected:
  // A failed assertion here keeps the test body from running. The sprite sheet is copied in by
  // hand, and copy_file without options throws if the target exists, so this relies on
  // unpack-level not putting a sprites.png there.
  void SetUp() override {
    ASSERT_EQ(tool({"unpack-level", (dataDir / "EDITOR.DAT").string(), "-o", path("u")}).code, 0);
    fs::copy_file(assetsDir / "sprites.png", dir.path() / "u/sprites.png");
    const authoring::TiledMap map = authoring::readTmx(dir.path() / "u/world.tmx");
    // Read before any test spoils the sources, so this is the demo's own map. Tests copy it before
    // they set a wall.
    cells.assign(map.tiles.begin(), map.tiles.end());
  }
  std::string path(const std::string& name) const { return (dir.path() / name).string(); }

  // Writes u/world.tmx and u/world.song for `world` on `map`, then edits the .tmx's text.
  std::string write(const driver::WorldFile& world, const std::vector<uint8_t>& map,
                    const std::function<void(std::string&)>& editTmx = {},
                    const std::string& song = "") {
    authoring::TmxExtras extras;
    authoring::writeWorldSources(dir.path() / "u", world, extras);
    authoring::writeTmx(dir.path() / "u/world.tmx", map, 260, 220, "tiles.tsx", "palette.txt",
                        extras);
    if (editTmx) {
      const std::vector<uint8_t> b = authoring::readFileBytes(dir.path() / "u/world.tmx");
      std::string text(b.begin(), b.end());
      editTmx(text);
      authoring::writeTextFile(dir.path() / "u/world.tmx", text);
    }
    // Replaces the whole song, not a part of it, so the line and column in an expected message
    // count from the start of the string passed in.
    if (!song.empty()) authoring::writeTextFile(dir.path() / "u/world.song", song);
    return path("u/world.tmx");
  }
  // Cells lie row by row, 260 to a row: cell (21, 2) is index 2 * 260 + 21 = 541. The result is a
  // reference, so assigning to it changes the map, and the caller must stay within 260 columns and
  // 220 rows.
  uint8_t& cell(std::vector<uint8_t>& map, int col, int row) {
    return map[static_cast<std::size_t>(row) * 260 + col];
  }

  TempDir dir;
  // One byte for each cell of the demo's map, as the sources hold it.
  std::vector<uint8_t> cells;
};

// Changes the first match only. A failed assertion leaves just this function, not the test that
// called it, so the case would go on with its text unedited and fail again on the expected
// message.
void replace(std::string& text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

TEST_F(WorldMistakes, EachIsToldWithItsPlaceByCheckAndStopsThePack) {
  struct Case {
    const char* mistake;
    // A function rather than a finished path, because all cases share u/world.tmx: each must write
    // its sources when its turn comes, or the last one written would stand for all.
    std::function<std::string()> write;
    const char* message;
  };
  using World = driver::WorldFile;
  const World builtin = driver::builtinWorld();
  // Copies the built-in world before the change, so one case's mistake can't leak into the next.
  auto with = [&](const std::function<void(World&)>& change) {
    World w = builtin;
    change(w);
    return w;
  };
  const Case cases[] = {
      {"a number over 255",
       [&] { return write(with([](World& w) { w.actors[1].script = "25-300-"; }), cells); },
       "line 241: actor 2 \"the scripted character\": script character 6: the number from "
       "character 4 reaches 300 at character 6, over 255"},
      {"an unclosed text",
       [&] { return write(with([](World& w) { w.actors[1].script = "10-\"hello"; }), cells); },
       "script character 4: the text opened at character 4 is never closed"},
      {"a number with no companion",
       [&] { return write(with([](World& w) { w.actors[1].script = "r15"; }), cells); },
       "script character 2: the number at character 2 ends the script with no companion"},
      {"a start on a wall",
       [&] {
         // Spoils a copy, since the later cases still need the map without this wall.
         std::vector<uint8_t> m = cells;
         // The hero's start in pixels within his room, (32, 16), is two tiles right and one down
         // at 16 pixels a tile. His room begins at column 13, so that is cell (15, 1).
         cell(m, 15, 1) = 50;
         return write(builtin, m);
       },
       "line 233: actor 1 \"the hero\" starts at (32, 16) in room (1, 0) at cell (13, 0) on a "
       "wall: cell (15, 1)"},
      {"a start outside the map",
       [&] {
         return write(builtin, cells, [](std::string& t) {
           replace(t, "name=\"the wall follower\" x=\"24\"", "name=\"the wall follower\" x=\"-8\"");
         });
       },
       "object 3 \"the wall follower\": its point (-8, 24) lies outside the map"},
      {"two actors in one cell",
       [&] {
         // Moves the wall follower into the hero's room and column: 13 + 32 / 16 = 15. His row
         // already matches, so nothing else has to change.
         return write(with([](World& w) {
                        w.actors[2].roomCol = 13;
                        w.actors[2].x = 32;
                      }),
                      cells);
       },
       "actor 3 \"the wall follower\": starts in cell (15, 1), where actor 1 \"the hero\" starts "
       "too"},
      {"a sprite block the library lacks",
       [&] { return write(with([](World& w) { w.actors[1].spriteBase = 20; }), cells); },
       "actor 2 \"the scripted character\": its sprites 20 to 31 are not all in the library, "
       "which holds 0 to "},
      {"a label that cannot fit",
       [&] {
         return write(with([](World& w) { w.actors[0].speech = std::string(40, 'W'); }), cells);
       },
       "pixels wide and cannot fit a label of at most 208"},
      {"a text of the script that cannot fit",
       [&] {
         return write(
             with([](World& w) { w.actors[1].script = "\"" + std::string(50, 'M') + "\""; }),
             cells);
       },
       "the text at script character 1 \"MMMM"},
      {"a wall across the wizard's route",
       [&] {
         std::vector<uint8_t> m = cells;
         // Sets a wall on the route and not at a start, so only following the walk can discover
         // it.
         cell(m, 21, 2) = 50;
         return write(builtin, m);
       },
       "actor 2 \"the scripted character\": its walk runs into a wall at script character 14 "
       "(\"r\"), heading right from cell (20, 2) in room (1, 0) at cell (13, 0): cell (21, 2) is a "
       "wall (frame "},
      {"a song token out of range",
       [&] { return write(builtin, cells, {}, "tarnbel-song 1\nchannel 0\n  I o9 v63 a 5 end\n"); },
       "world.song:3:5: octave 9 is out of range; fix: give an octave o0 to o7"},
      {"a song that reads past its end",
       [&] { return write(builtin, cells, {}, "tarnbel-song 1\nchannel 0\n  I o3 v63 a 5\n"); },
       "world.song:3:14: channel 0 reads past its end after its last byte"},
      {"no hero",
       [&] {
         return write(builtin, cells,
                      [](std::string& t) { replace(t, "type=\"PlayerActor\"", "type=\"Actor\""); });
       },
       "the actors layer has no hero: give one point the property type PlayerActor"},
      {"an actor that is no point",
       [&] {
         // Tiled marks a point object by its point element; without that element the same object
         // reads as a rectangle.
         return write(builtin, cells, [](std::string& t) {
           replace(t, "   <point/>\n  </object>\n  <object id=\"3\"",
                   "  </object>\n  <object id=\"3\"");
         });
       },
       "object 2 \"the scripted character\" is a rectangle; an actor is a point object"},
      {"an unknown type",
       [&] {
         return write(builtin, cells, [](std::string& t) {
           replace(t, "type=\"WallFollowerActor\"", "type=\"Follower\"");
         });
       },
       "has type \"Follower\", which is no actor type"},
  };
  // Each case must fail the same way in both commands, with the same message.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mistake);
    const std::string tmx = c.write();
    const ToolRun checked = tool({"check", tmx});
    EXPECT_EQ(checked.code, 1) << checked.err;
    EXPECT_NE(checked.err.find(c.message), std::string::npos) << checked.err;
    // The colon before and the line end after pin the count to exactly one, so a mistake that sets
    // off further errors fails here even though its own message was found.
    EXPECT_NE(checked.out.find(": 1 fault\n"), std::string::npos)
        << "the mistake alone: " << checked.out << checked.err;
    const ToolRun packed = tool({"pack-world", tmx, "-o", path("W.DAT")});
    EXPECT_EQ(packed.code, 1);
    EXPECT_NE(packed.err.find(c.message), std::string::npos) << packed.err;
    // A refused pack must leave no output behind. That also lets every case use the same file
    // name.
    EXPECT_FALSE(fs::exists(dir.path() / "W.DAT"));
  }
}

// The counterpart of the mistakes above: check prints its message but still returns 0. The count
// of one warning shows that the sources are otherwise in order.
TEST_F(WorldMistakes, WarningsLeaveTheWorldPlayable) {
  struct Case {
    const char* what;
    std::function<std::string()> write;
    const char* warning;
  };
  driver::WorldFile scriptedFollower = driver::builtinWorld();
  scriptedFollower.actors[2].script = "4r";
  driver::WorldFile accented = driver::builtinWorld();
  accented.actors[0].speech = "H\xC3\xA9ro";  // "Héro" as Tiled saves it, in UTF-8
  driver::WorldFile quoteCompanion = driver::builtinWorld();
  // The quote directly after 10 belongs to the number and opens no text, so the script isn't
  // reported as having an unclosed one.
  quoteCompanion.actors[1].script = "10\"-";
  const Case cases[] = {
      {"a script on a wall follower", [&] { return write(scriptedFollower, cells); },
       "actor 3 \"the wall follower\": has a script, but a WallFollowerActor does not play one "
       "(only an Actor does)"},
      {"a letter beyond ASCII", [&] { return write(accented, cells); },
       "actor 1 \"the hero\": its speech \"H\xC3\xA9ro\" holds a character beyond ASCII (byte 2)"},
      {"a quote as a number's companion", [&] { return write(quoteCompanion, cells); },
       "script character 3: the double quote at character 3 is the companion of the number"},
      {"an object layer of another name",
       [&] {
         return write(driver::builtinWorld(), cells, [](std::string& t) {
           replace(t, "</map>", " <objectgroup id=\"9\" name=\"notes\"/>\n</map>");
         });
       },
       "layer \"notes\" is not read"},
      {"a property nothing reads",
       [&] {
         // With colour misspelt, the point counts as leaving it unset and takes its class's value,
         // which is why this is a warning and not an error.
         return write(driver::builtinWorld(), cells, [](std::string& t) {
           replace(t, "<property name=\"colour\" type=\"int\" value=\"2\"/>",
                   "<property name=\"color\" type=\"int\" value=\"2\"/>");
         });
       },
       "property \"color\" is not read"},
      {"a note after a rest with no volume",
       [&] {
         return write(driver::builtinWorld(), cells, {},
                      "tarnbel-song 1\nchannel 0\n  I o3 v63 a 5 rest 5 b 5 end\n");
       },
       "world.song:3:23: the note follows a rest with no volume since"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ToolRun checked = tool({"check", c.write()});
    EXPECT_EQ(checked.code, 0) << checked.err;
    EXPECT_NE(checked.err.find(c.warning), std::string::npos) << checked.err;
    EXPECT_NE(checked.out.find("ok (world map) with 1 warning"), std::string::npos)
        << checked.out << checked.err;
  }
}

// A level file has no room for actors and a song, so pack-level succeeds, with code 0, but has to
// say what it left out. The changed speech is what makes this world differ from the built-in one.
TEST_F(WorldMistakes, ALevelOfAnOwnWorldPointsToPackWorld) {
  driver::WorldFile w = driver::builtinWorld();
  w.actors[1].speech = "Someone else";
  const ToolRun r = tool({"pack-level", write(w, cells), "-o", path("E.DAT")});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("its actors and song are not in a level file; pack them with tarnbel-assets "
                       "pack-world"),
            std::string::npos)
      << r.err;
}

TEST_F(WorldMistakes, AWorldFileIsCheckedWithTheLevelBesideIt) {
  // The route check on the packed files, as the game would play them.
  std::vector<uint8_t> m = cells;
  // The wall goes only into the packed EDITOR.DAT; WORLD.DAT below holds the plain built-in world.
  // The route error can therefore appear only if check also reads the level in the same folder.
  cell(m, 21, 2) = 50;
  fs::create_directories(dir.path() / "w");
  ASSERT_EQ(
      tool({"pack-level", write(driver::builtinWorld(), m), "-o", path("w/EDITOR.DAT"), "--force"})
          .code,
      0);
  authoring::writeFileBytes(dir.path() / "w/WORLD.DAT", builtinWorldBytes());
  const ToolRun r = tool({"check", path("w/WORLD.DAT")});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("actor 2 \"the scripted character\": its walk runs into a wall at script "
                       "character 14"),
            std::string::npos)
      << r.err;
  // A broken file names its byte.
  std::vector<uint8_t> broken = builtinWorldBytes();
  // Overwrites the byte at offset 8, counted from 0, and the message must name that same offset.
  broken[8] = 7;  // the version
  authoring::writeFileBytes(dir.path() / "w/WORLD.DAT", broken);
  const ToolRun b = tool({"check", path("w/WORLD.DAT")});
  EXPECT_EQ(b.code, 1);
  EXPECT_NE(b.err.find("at byte 8"), std::string::npos) << b.err;
}

TEST(ActorScripts, TheBuiltinScriptReadsWithItsTexts) {
  const authoring::ScriptReading r = authoring::readScript(actors::builtinScript);
  EXPECT_TRUE(r.issues.empty());
  // Asserted before the elements are used, since indexing or back() on a shorter list would be
  // undefined.
  ASSERT_EQ(r.texts.size(), 7u);
  EXPECT_EQ(r.texts[0].character, 4);
  EXPECT_EQ(r.texts[0].text, "grrr");
  EXPECT_EQ(r.texts.back().text, "I'm to old for this job !");
}

// A table of scripts with at most one issue each. Leading zeros don't count as the start of a
// number: 0300 is told as starting at character 2, and it reaches 300 at character 4. A long row
// of nines is told at the third, where 999 first passes 255, and not again for the digits after
// it.
TEST(ActorScripts, EachFaultAtItsCharacter) {
  struct Case {
    const char* script;
    int character;        // 0: no issue
    const char* message;  // a part of it
    bool warning;
  };
  const Case cases[] = {
      {"255-", 0, "", false},
      {"256-", 3, "reaches 256 at character 3", false},
      {"0300-", 4, "the number from character 2 reaches 300 at character 4", false},
      {"99999999999999r", 3, "reaches 999 at character 3", false},  // told once
      {"12", 1, "the number at character 1 ends the script with no companion", false},
      {R"(r"ab)", 2, "the text opened at character 2 is never closed", false},
      {R"("")", 0, "", false},
      // The quote after a number is its companion, so the next one opens a text: closed here.
      // That warning alone tells the letters between, which run as commands.
      {R"(5"ab"")", 2, "the double quote at character 2 is the companion", true},
      {R"("9999"5l)", 0, "", false},  // digits inside a text are text
      // A letter that walks nowhere is a wait the builder most likely did not mean.
      {"udlr-10-", 0, "", false},
      {"llR", 3, "`R` waits one frame; did you mean `r`?", true},
      {"1U", 2, "`1U` waits 1 frame, its companion `U` walking nowhere; did you mean `1u`?", true},
      {"12D", 3, "`12D` waits 12 frames", true},
      {"x", 1, "`x` waits one frame; the walk letters are u, d, l and r", true},
      {R"("Run, Lola")", 0, "", false},  // letters inside a text are speech
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const authoring::ScriptReading r = authoring::readScript(c.script);
    // For a script without issues the message and warning fields of the table are not looked at.
    if (c.character == 0) {
      EXPECT_TRUE(r.issues.empty());
      continue;
    }
    // Exactly one issue, so a second message about the same slip also fails; the assertion
    // protects the indexing below as well.
    ASSERT_EQ(r.issues.size(), 1u);
    EXPECT_EQ(r.issues[0].character, c.character);
    EXPECT_NE(r.issues[0].message.find(c.message), std::string::npos) << r.issues[0].message;
    EXPECT_EQ(r.issues[0].warning, c.warning);
  }
}

TEST(ActorRoutes, TheBuiltinWizardFindsHisBeatAgainstTheWallsOfHisRoom) {
  const authoring::TiledMap map = authoring::readTmx(assetsDir / "world.tmx");
  const std::vector<uint8_t> cells(map.tiles.begin(), map.tiles.end());
  const driver::WorldActor wizard = driver::builtinWorld().actors[1];
  // His passes drift two tiles right and one down: on the demo map his first pass is free, a
  // wall stops him in the second at the "r" of his "5r", and from then on every pass is the
  // same, inside his room.
  const authoring::Route route = authoring::followRoute(wizard, cells);
  // Must hold before the two lines below look inside the stop.
  ASSERT_TRUE(route.stop);
  EXPECT_EQ(route.stop->pass, 2);
  EXPECT_EQ(route.stop->character, 14);
  EXPECT_TRUE(route.repeats);
  EXPECT_FALSE(route.exit);
  // More passes than the one with the stop, so the walk is followed on after a wall blocks it,
  // until it is known to repeat.
  EXPECT_EQ(route.passes, 3);
}

}  // namespace

namespace {

// The example world of assets/worlds/lanterns, broken one way at a time as a builder might:
// each variant is one edit of one of its sources, and check names that mistake alone.
struct Breakage {
  // Also becomes the test's name through caseName, so the rows need texts that give different
  // names.
  const char* mistake;
  const char* file;  // world.tmx or world.song
  const char* from;
  const char* to;
  const char* message;
};

// Adds no state of its own; it only carries the table row to the test.
class LanternsVariants : public ::testing::TestWithParam<Breakage> {};

// Copies the world to a temporary folder, makes the one edit there and checks it, so the kept
// sources stay as they are. The copy doesn't go into subfolders, and copy_file reports an error
// for one, so the world's folder must hold plain files only.
TEST_P(LanternsVariants, CheckTellsEachMistakeAlone) {
  const Breakage& b = GetParam();
  TempDir dir;
  const fs::path world = assetsDir / "worlds/lanterns";
  for (const fs::directory_entry& e : fs::directory_iterator(world))
    fs::copy_file(e.path(), dir.path() / e.path().filename());
  const std::vector<uint8_t> bytes = authoring::readFileBytes(dir.path() / b.file);
  std::string text(bytes.begin(), bytes.end());
  const std::size_t at = text.find(b.from);
  // If the world is edited so that the text is gone, the test stops here with the text it sought
  // instead of checking an unbroken world.
  ASSERT_NE(at, std::string::npos) << b.from;
  text.replace(at, std::string(b.from).size(), b.to);
  authoring::writeTextFile(dir.path() / b.file, text);
  // Always given the .tmx, even when the edit was in world.song: check has to find the song beside
  // the map by itself.
  const ToolRun r = tool({"check", (dir.path() / "world.tmx").string()});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find(b.message), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("world.tmx: 1 fault\n"), std::string::npos) << r.out << r.err;
}

// Points are in map pixels, 16 to a cell. The lamplighter at (264, 40) is in cell (16, 2), and
// with his room starting at column 13 that is (48, 32) within it. The cat at x 4200 is past the
// map's width of 260 * 16 = 4160. In the sprite row, a block of twelve from 20 needs 31, but the
// library ends at 27. A song's column is that of the offending word: in the jump row, bass follows
// two spaces, jump and a space, so column 8.
INSTANTIATE_TEST_SUITE_P(
    Table, LanternsVariants,
    ::testing::Values(
        Breakage{"a number over 255", "world.tmx", "value=\"20-&quot;Evening",
                 "value=\"260-&quot;Evening",
                 "line 241: actor 2 \"the harbourmaster\": script character 3: the number from "
                 "character 1 reaches 260 at character 3, over 255"},
        Breakage{"an unclosed text", "world.tmx", "&quot;Fresh bread!&quot;25-",
                 "&quot;Fresh bread!25-",
                 "actor 3 \"the baker\": script character 23: the text opened at character 23 is "
                 "never closed"},
        Breakage{"the hero on a lantern post", "world.tmx",
                 "name=\"the lamplighter\" x=\"232\" y=\"88\"",
                 "name=\"the lamplighter\" x=\"264\" y=\"40\"",
                 "actor 1 \"the lamplighter\" starts at (48, 32) in room (1, 0) at cell (13, 0) on "
                 "a wall: cell "
                 "(16, 2)"},
        Breakage{"the cat outside the map", "world.tmx", "name=\"the cat\" x=\"440\"",
                 "name=\"the cat\" x=\"4200\"",
                 "object 4 \"the cat\": its point (4200, 24) lies outside the map"},
        Breakage{"the child on the watchman", "world.tmx", "name=\"the child\" x=\"536\" y=\"120\"",
                 "name=\"the child\" x=\"440\" y=\"24\"",
                 "actor 6 \"the child\": starts in cell (27, 1), where actor 4 \"the cat\" starts "
                 "too"},
        Breakage{"a sprite block the library lacks", "world.tmx",
                 "name=\"the stray dog\" x=\"520\" y=\"216\" type=\"Actor\">\n   <properties>\n"
                 "    <property name=\"sprites\" type=\"int\" value=\"1\"/>",
                 "name=\"the stray dog\" x=\"520\" y=\"216\" type=\"Actor\">\n   <properties>\n"
                 "    <property name=\"sprites\" type=\"int\" value=\"20\"/>",
                 "actor 9 \"the stray dog\": its sprites 20 to 31 are not all in the library, "
                 "which holds 0 to 27"},
        Breakage{"a text too wide for a label", "world.tmx", "...and so do I.",
                 "...and so do I, and so does everyone who has ever lived by the sea.",
                 "actor 8 \"the old sailor\": the text at script character 39"},
        Breakage{"a walk into the pond", "world.tmx", "&quot;&quot;1r20-1l40-",
                 "&quot;&quot;3r20-3l40-",
                 "actor 5 \"the watchman\": its walk runs into a wall at script character 30 "
                 "(\"r\"), heading right from cell (30, 5) in room (2, 0) at cell (26, 0): cell "
                 "(31, 5) is a wall"},
        Breakage{"a jump into another channel", "world.song", "  jump pad", "  jump bass",
                 "world.song:43:8: jump outside its channel: label bass is in channel 1"},
        Breakage{"a duration out of range", "world.song", "  h 60\n", "  h 600\n",
                 "world.song:19:5: duration 600 is out of range"},
        Breakage{"a channel without its end", "world.song", "  jump lead\n", "\n",
                 "channel 0 reads past its end after its last byte"}),
    [](const ::testing::TestParamInfo<Breakage>& breakage) {
      // Names each test after its mistake instead of a number, so a failure tells which row broke.
      return testing_support::caseName(breakage.param.mistake);
    });

}  // namespace
