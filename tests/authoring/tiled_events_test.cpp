// A world's events in its Tiled map: the map's flags, counters and on-start, an actor's
// on-touch, the triggers layer, packed into a version 2 world file, and their faults named at
// the map's line and the text's line and column.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

#include "authoring/asset_files.h"
#include "authoring/world_check.h"
#include "driver/world_file.h"
#include "support/test_level.h"
#include "tools/tool_run.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;
using testing_support::tool;

// Only the first match is replaced. A `what` that is not there fails the test with its text and
// leaves `text` as it was, so a demo map whose wording has changed shows up here and not just as
// an odd mismatch later. It uses EXPECT because ASSERT cannot be used in a function that returns a
// value.
std::string replaced(std::string text, const std::string& what, const std::string& with) {
  const size_t at = text.find(what);
  EXPECT_NE(at, std::string::npos) << what;
  if (at != std::string::npos) text.replace(at, what.size(), with);
  return text;
}

// The demo's sources in `dir`, with a copy of the song as cave.song, their map given the
// world's logic by `edit`.
void writeSources(const fs::path& dir, const std::function<std::string(std::string)>& edit) {
  const fs::path assets = TARNBEL_ASSETS_DIR;
  // The map is written beside these copies because it names its files relative to its own folder.
  for (const char* name : {"tiles.tsx", "tiles.png", "world.song", "sprites.png"})
    fs::copy_file(assets / name, dir / name);
  // The copy has the same content as world.song, which lets the packing test compare the extra
  // song in the packed world with the world's own channels.
  fs::copy_file(assets / "world.song", dir / "cave.song");
  std::ifstream in(assets / "world.tmx");
  std::stringstream tmx;
  tmx << in.rdbuf();
  // The stream is a temporary, so the map is flushed and closed when this statement ends, before
  // the tool that the tests run next opens it.
  std::ofstream(dir / "world.tmx") << edit(tmx.str());
}

// Adds logic to the demo's map by four text insertions. The defaults make a map that packs; a test
// replaces the one argument it wants wrong and leaves the others alone. `onTouch` and `flags` go
// into the XML unescaped, so a caller that needs a less-than sign must write it as an entity.
// `trigger` holds the raw attributes of an object, so it can leave out the size altogether.
std::string withLogic(std::string tmx,
                      const std::string& onTouch = "if key\nsay Hi | Bye\nclear key",
                      const std::string& flags = "door key=1",
                      const std::string& trigger = R"(x="32" y="48" width="32" height="16")") {
  // The new properties go in front of the map's song property, whose opening text is put back at
  // the end. The closing quote in the search text keeps it from matching a "songs" property. The
  // on-start text is an element's content and not a value attribute, because XML turns line breaks
  // in an attribute into spaces and the actions are told apart by line.
  tmx = replaced(tmx, "  <property name=\"song\"",
                 "  <property name=\"flags\" value=\"" + flags +
                     "\"/>\n  <property name=\"counters\" value=\"coins=2\"/>\n"
                     "  <property name=\"songs\" value=\"cave=cave.song\"/>\n"
                     "  <property name=\"on-start\">set door\nsong cave\nsong world</property>\n"
                     "  <property name=\"song\"");
  // The speech value picks out the actor, which is object 2 in the map and actor 2 in the packed
  // world. The tests rely on that number.
  tmx = replaced(tmx, "    <property name=\"speech\" value=\"Gandalf\"/>",
                 "    <property name=\"speech\" value=\"Gandalf\"/>\n"
                 "    <property name=\"on-touch\">" +
                     onTouch + "</property>");
  // The triggers layer goes in last, before the map's closing tag. Its object has id 7, the number
  // by which faults name the trigger.
  return replaced(tmx, "</map>",
                  " <objectgroup id=\"9\" name=\"triggers\">\n  <object id=\"7\" " + trigger +
                      ">\n   <properties>\n    <property name=\"on-enter\">end The end</property>\n"
                      "   </properties>\n  </object>\n </objectgroup>\n</map>");
}

// Goes from map to world file, checks the parsed logic field by field, then goes back to a map and
// packs that again. The field checks show that the meaning is right; the second packing shows that
// unpacking loses none of it.
TEST(TiledEvents, TheMapsLogicPacksIntoAVersion2World) {
  TempDir dir;
  writeSources(dir.path(), [](const std::string& t) { return withLogic(t); });
  const auto packed = tool({"pack-world", (dir.path() / "world.tmx").string(), "-o",
                            (dir.path() / "WORLD.DAT").string()});
  // An ASSERT, since without a packed file there is nothing to parse below.
  ASSERT_EQ(packed.code, 0) << packed.err;
  const driver::WorldFile w =
      driver::parseWorldFile(authoring::readFileBytes(dir.path() / "WORLD.DAT"));
  EXPECT_EQ(w.version, driver::worldLogicVersion);
  const driver::WorldLogic& l = w.logic;
  // A variable's number is its place in the property: in "door key=1", door is 0 and key is 1. A
  // name without a value starts at 0.
  EXPECT_EQ(l.flags, (std::vector<driver::WorldVariable>{{"door", 0}, {"key", 1}}));
  EXPECT_EQ(l.counters, (std::vector<driver::WorldVariable>{{"coins", 2}}));
  using driver::ActionKind;
  // The checks below index the events, so a wrong count has to stop the test. The order expected
  // is on-start first, then the actor's touch, then the trigger.
  ASSERT_EQ(l.events.size(), 3u);
  EXPECT_EQ(l.events[0].trigger.kind, driver::TriggerKind::start);
  // Names have become numbers. Door is variable 0; for songs 0 is the world's own and the extras
  // follow from 1, so "song cave" gives 1 and "song world" gives 0.
  EXPECT_EQ(l.events[0].actions,
            (std::vector<driver::Action>{{.kind = ActionKind::setFlag, .variable = 0},
                                         {.kind = ActionKind::playSong, .amount = 1},
                                         {.kind = ActionKind::playSong, .amount = 0}}));
  // The extra song is the song file's, the same as the world's own here.
  EXPECT_EQ(l.songs, (std::vector<driver::WorldSong>{w.channels}));
  EXPECT_EQ(l.events[1].trigger, (driver::Trigger{.kind = driver::TriggerKind::touch, .actor = 2}));
  // A bare "if key" is stored as a comparison of variable 1 with 1.
  EXPECT_EQ(l.events[1].condition,
            (driver::Condition{{.op = driver::ConditionOp::equal, .variable = 1, .value = 1}}));
  // The text names no speaker, so the line is given to the actor that was touched, 2. "Hi | Bye"
  // is split at the bar and loses the blanks round it.
  EXPECT_EQ(l.events[1].actions, (std::vector<driver::Action>{
                                     {.kind = ActionKind::say, .actor = 2, .lines = {"Hi", "Bye"}},
                                     {.kind = ActionKind::clearFlag, .variable = 1}}));
  // Pixels become cells of 16, with the last cell included: x 32 and width 32 cover columns 2 to
  // 3, y 48 and height 16 cover row 3 alone.
  EXPECT_EQ(
      l.events[2].trigger,
      (driver::Trigger{
          .kind = driver::TriggerKind::enterCells, .col0 = 2, .row0 = 3, .col1 = 3, .row1 = 3}));
  EXPECT_EQ(l.events[2].actions,
            (std::vector<driver::Action>{{.kind = ActionKind::endGame, .lines = {"The end"}}}));
  // Unpacked, the map holds it all again.
  const auto unpacked =
      tool({"unpack-level", (fs::path(TARNBEL_DATA_DIR) / "EDITOR.DAT").string(),
            (dir.path() / "WORLD.DAT").string(), "-o", (dir.path() / "back").string()});
  EXPECT_EQ(unpacked.code, 0) << unpacked.err;
  // An empty error stream is asked for as well as code 0, so a mere warning while unpacking fails
  // the test too.
  EXPECT_EQ(unpacked.err, "");
  const auto again = tool({"pack-world", (dir.path() / "back/world.tmx").string(), "-o",
                           (dir.path() / "AGAIN.DAT").string()});
  ASSERT_EQ(again.code, 0) << again.err;
  // Comparing bytes also covers the parts of the world that the checks above do not look at, and
  // the order in which things are written.
  EXPECT_EQ(authoring::readFileBytes(dir.path() / "AGAIN.DAT"),
            authoring::readFileBytes(dir.path() / "WORLD.DAT"));
}

// Each case spoils one thing in a map that otherwise packs, and looks for its message in what
// pack-world writes to the error stream.
TEST(TiledEvents, FaultsAreNamedAtTheMapsLineAndTheTextsLineAndColumn) {
  struct Case {
    const char* name;
    std::function<std::string(std::string)> edit;
    // A fragment of the message. Cases after the first leave out the object's name where the place
    // within the text is enough.
    const char* says;
  };
  // Lines and columns count from 1 within the event's own text, not within the map file. In "set
  // lamp" the name begins at column 5, after three letters and a blank; in "song hall" it begins
  // at column 6.
  const Case cases[] = {
      {"an unknown flag", [](const std::string& t) { return withLogic(t, "if key\nset lamp"); },
       "object 2's on-touch, line 2, column 5: there is no flag named 'lamp'"},
      {"an unknown song", [](const std::string& t) { return withLogic(t, "song hall"); },
       "line 1, column 6: there is no song named 'hall'"},
      {"an unknown action", [](const std::string& t) { return withLogic(t, "jump"); },
       "line 1, column 1: 'jump' is no action"},
      {"a flag starting at 2",
       [](const std::string& t) { return withLogic(t, "set key", "door=2"); },
       "the map's flags property: \"door=2\": the start is 0 to 1"},
      {"a flag named twice",
       [](const std::string& t) { return withLogic(t, "set key", "key door key"); },
       "\"key\": the name is given twice"},
      {"a trigger off the map",
       [](const std::string& t) {
         // An x of -16 is column -1: the rectangle has a proper size and lies on the cell grid,
         // but its left half is off the map. The next case has no width or height, which is how
         // Tiled stores a point.
         return withLogic(t, "set key", "door key", R"(x="-16" y="48" width="32" height="16")");
       },
       "trigger 7 is no rectangle of cells inside the map"},
      {"a trigger that is a point",
       [](const std::string& t) { return withLogic(t, "set key", "door key", R"(x="16" y="48")"); },
       "trigger 7 is no rectangle of cells inside the map"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writeSources(dir.path(), c.edit);
    const auto packed = tool({"pack-world", (dir.path() / "world.tmx").string(), "-o",
                              (dir.path() / "WORLD.DAT").string()});
    EXPECT_NE(packed.code, 0);
    EXPECT_NE(packed.err.find(c.says), std::string::npos) << packed.err;
    // A failed pack must not leave a world file behind, where it could be taken for a good one.
    EXPECT_FALSE(fs::exists(dir.path() / "WORLD.DAT"));
  }
}

// The line of the map's text that holds `what`, from 1.
int lineOf(const std::string& text, const std::string& what) {
  const size_t at = text.find(what);
  EXPECT_NE(at, std::string::npos) << what;
  // The line breaks before the match are counted, so a match on the first line gives 1 and one
  // after three breaks gives 4.
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
}

// Warnings of what the world would let happen to no purpose: a move onto a wall, where the hero
// stands stuck, unless an action makes that cell floor; a flag or counter no event uses.
TEST(TiledEvents, AMoveOntoAWallAndStateNoEventUsesAreWarned) {
  // In the demo's first room, (6, 1) is a wall (tile 94) and (1, 1) floor.
  const std::string stuck =
      "cell (6, 1) is a wall (tile 94), so the hero moved onto it stands stuck: every way he "
      "turns, his probe finds the wall: move him onto a floor cell (tiles 1 to 9), or make this "
      "one floor first with 'cell 6 1 TILE'\n";
  struct Case {
    const char* name;
    std::string onTouch;
    std::string flags;
    std::vector<std::string> said;    // after "line N: ", N the line of `at`
    std::vector<std::string> absent;  // anywhere in what check says
  };
  // Floor is tiles 1 to 9, so "cell 6 1 20" leaves the cell a wall and "cell 6 1 1" opens it. The
  // warning still names tile 94, the map's own, after the change to 20. In the last case door
  // counts as used because on-start sets it, while lamp and coins appear in no event. The earlier
  // cases leave coins unused too, but do not look for that warning.
  const Case cases[] = {
      {"onto a wall",
       "if key\nmove 6 1\nclear key",
       "door key=1",
       {"object 2's on-touch, line 2, column 1: " + stuck},
       {}},
      {"onto a wall an action walls",
       "if key\ncell 6 1 20\nmove 6 1\nclear key",
       "door key=1",
       {"object 2's on-touch, line 3, column 1: " + stuck},
       {}},
      {"onto a wall an action opens",
       "if key\ncell 6 1 1\nmove 6 1\nclear key",
       "door key=1",
       {},
       {"is a wall"}},
      {"onto the floor", "if key\nmove 1 1\nclear key", "door key=1", {}, {"is a wall"}},
      {"a flag and a counter no event uses",
       "if key\nmove 1 1\nclear key",
       "door key=1 lamp",
       {"the map's flags property: flag 'lamp' is used by no event, so it changes nothing: test "
        "and change it in events, or leave it out of the flags property\n",
        "the map's counters property: counter 'coins' is used by no event, so it changes nothing: "
        "test and change it in events, or leave it out of the counters property\n"},
       {"flag 'door' is used", "flag 'key' is used"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writeSources(dir.path(),
                 [&](const std::string& t) { return withLogic(t, c.onTouch, c.flags); });
    std::ifstream in(dir.path() / "world.tmx");
    // The map is read back as written, because the inserted properties move the lines below them
    // and the expected line numbers have to be counted in this very text.
    const std::string tmx{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto checked = tool({"check", (dir.path() / "world.tmx").string()});
    // Both streams are searched together, so the test does not depend on which of them carries the
    // warnings.
    const std::string said = checked.out + checked.err;
    // Warnings alone leave the exit code at 0.
    EXPECT_EQ(checked.code, 0) << said;
    const std::string warning = (dir.path() / "world.tmx").string() + ": warning: line ";
    for (const std::string& s : c.said) {
      // The expected message itself tells which element it belongs to. One that begins with
      // "object 2" is placed at that object's line; of the others, the one that mentions "flags"
      // belongs to the flags property and the rest to the counters.
      const char* at = s.rfind("object 2", 0) == 0            ? "<object id=\"2\""
                       : s.find("flags") != std::string::npos ? "<property name=\"flags\""
                                                              : "<property name=\"counters\"";
      EXPECT_NE(said.find(warning + std::to_string(lineOf(tmx, at)) + ": " + s), std::string::npos)
          << said;
    }
    // Catches a warning given without cause, which the search for expected messages would let
    // through.
    for (const std::string& a : c.absent) EXPECT_EQ(said.find(a), std::string::npos) << said;
  }
}

// The mistakes of a world's logic that read as notation, each named by check at the map's line,
// the event's property and the text's line and column, with the hint of its kind; a warning
// says its fix itself.
TEST(TiledEvents, LogicMistakesAreNamedAtTheirPlaceWithTheirFix) {
  using enum authoring::FaultKind;
  // A W takes 6 pixels, so 40 of them are 240, over the 208 that a label can hold.
  const std::string wide(40, 'W');  // 240 pixels
  // 60 letters of 6 pixels are 360, over the screen's width of 320.
  const std::string screenWide(60, 'W');
  std::string manyLines = "end 1";  // 21 lines
  // Builds "end 1 | 2 | 3" and so on up to 21, one line more than the 20 the screen shows.
  for (int i = 2; i <= 21; ++i) manyLines += " | " + std::to_string(i);
  struct Case {
    const char* mistake;
    // Applied to the demo's map as it stands, so a case is free to change more than withLogic
    // offers, such as an actor's name.
    std::function<std::string(std::string)> edit;
    // Where: the line of the text that holds the object or property, and what it is.
    const char* object;
    const char* property;
    std::string said;                          // after the text's line and column
    // Also decides the exit code expected: 1 for a fault, 0 for a warning.
    std::optional<authoring::FaultKind> kind;  // none: a warning
    // Has a default so that a case with nothing to rule out can leave it off.
    std::vector<std::string> absent = {};
  };
  const char* gandalf = "<object id=\"2\"";
  const char* onStart = "<property name=\"on-start\"";
  // A place inside a script is given twice: by column in the event's text and by character in the
  // script. In 'script self 5r"Off' the script starts after 12 characters, so its third character,
  // the opening quote, is at column 15. In "say Hi |  W..." the column is 11, where the wide line
  // starts after its two blanks, not 8, where the bar stands.
  const Case cases[] = {
      {"a flag tested but never set",
       [](const std::string& t) {
         // The column is that of the name and not of the "not" before it: "if door and not " is 16
         // characters, so lamp is at 17. Testing door as well keeps on-start's "set door" from
         // being an action without a use.
         return withLogic(t, "if door and not lamp\nsay Hi", "door lamp");
       },
       gandalf, "object 2's on-touch",
       "line 1, column 17: flag 'lamp' is tested here, but no action sets it, so it keeps its "
       "start, 0, in every game\n",
       stateNeverChanged},
      {"a flag that starts off, only ever cleared",
       [](const std::string& t) {
         // Clearing a flag that starts at 0 cannot change it, so the clear does not count as a
         // change.
         return withLogic(t, "if door and lamp\nclear lamp", "door lamp");
       },
       gandalf, "object 2's on-touch",
       "line 1, column 13: flag 'lamp' is tested here, but no action sets it, so it keeps its "
       "start, 0, in every game\n",
       stateNeverChanged},
      {"a flag that starts on, only ever set",
       [](const std::string& t) {
         // The mirror of the case before: lamp starts at 1, so setting it changes nothing and only
         // a clear would.
         return withLogic(t, "if door and lamp\nset lamp", "door lamp=1");
       },
       gandalf, "object 2's on-touch",
       "line 1, column 13: flag 'lamp' is tested here, but no action clears it, so it keeps its "
       "start, 1, in every game\n",
       stateNeverChanged},
      {"a counter that starts at 0, only taken from or added 0 to",
       [](const std::string& t) {
         // Dropping the "=2" makes the counter start at 0. Taking from 0 leaves it there and
         // adding 0 moves nothing, so neither action counts as a change.
         return replaced(withLogic(t, "if coins = 0\nsay None\ntake coins 1\nadd coins 0"),
                         "coins=2", "coins");
       },
       gandalf, "object 2's on-touch",
       "line 1, column 4: counter 'coins' is tested here, but no action adds to it, so it keeps "
       "its start, 0, in every game\n",
       stateNeverChanged},
      {"a counter tested but never changed, in two places",
       [](const std::string& t) {
         // The less-than sign is escaped because on-start is XML text; the column is counted in
         // the text after decoding. On-start is judged before the actor's event, so the message is
         // placed there and the test in on-touch becomes the "1 more place".
         return replaced(withLogic(t, "if coins >= 3\nsay Rich\nset key"), "set door\n",
                         "if coins &lt; 3 and not door\nset door\n");
       },
       onStart, "the map's on-start property",
       "line 1, column 4: counter 'coins' is tested here, but no action adds to or takes from it, "
       "so it keeps its start, 2, in every game (it is tested in 1 more place)\n",
       stateNeverChanged},
      {"a flag set but never tested", [](const std::string& t) { return withLogic(t); }, onStart,
       "the map's on-start property",
       "line 1, column 1: flag 'door' is set here, but no condition tests it, so it changes "
       "nothing: test it in an event's if, or leave the action out\n",
       std::nullopt},
      {"a counter taken from but never tested",
       [](const std::string& t) { return withLogic(t, "if door\nsay Hi\ntake coins 1"); }, gandalf,
       "object 2's on-touch",
       "line 3, column 1: counter 'coins' is taken from here, but no condition tests it",
       std::nullopt},
      {"an event that does not read leaves the state unjudged",
       [](const std::string& t) {
         // On-touch tests lamp, and on-start, which sets it, fails to read at its second line.
         // With one event unread it is not known what changes lamp, so the check must report the
         // bad action and say nothing about the flag.
         return replaced(withLogic(t, "if lamp\nsay Hi", "door lamp"), "set door\n",
                         "set lamp\njump\n");
       },
       onStart,
       "the map's on-start property",
       "line 2, column 1: 'jump' is no action",
       eventNotation,
       {"is tested here"}},
      {"a cell changed outside the map",
       [](const std::string& t) { return withLogic(t, "cell 300 5 20"); }, gandalf,
       "object 2's on-touch",
       "line 1, column 6: cell (300, 5) is outside the map, whose columns run 0 to 259 and rows 0 "
       "to 219\n",
       eventCell},
      {"a cell changed to a tile the set lacks",
       [](const std::string& t) { return withLogic(t, "cell 20 5 0"); }, gandalf,
       "object 2's on-touch", "line 1, column 11: tile 0 is none of the set's, 1 to 143\n",
       eventCell},
      {"the hero moved off the map",
       [](const std::string& t) { return withLogic(t, "move 5 220"); }, gandalf,
       "object 2's on-touch", "line 1, column 6: cell (5, 220) is outside the map", eventCell},
      {"an action on an actor that does not exist",
       [](const std::string& t) { return withLogic(t, "hide wizard"); }, gandalf,
       "object 2's on-touch", "line 1, column 6: there is no actor named 'wizard'\n", eventActor},
      {"the hero hidden",
       [](const std::string& t) {
         // The hero gets a one-word name, which the action can then write. The column is that of
         // the name, as it is for an actor that does not exist.
         return replaced(withLogic(t, "hide hero"), "name=\"the hero\"", "name=\"hero\"");
       },
       gandalf, "object 2's on-touch",
       "line 1, column 6: 'hero' is the hero, whom hide cannot take\n", eventActor},
      {"a song that does not exist", [](const std::string& t) { return withLogic(t, "song hall"); },
       gandalf, "object 2's on-touch", "line 1, column 6: there is no song named 'hall'\n",
       eventSong},
      {"a line of a conversation too wide for the label",
       [&](const std::string& t) { return withLogic(t, "say Hi |  " + wide); }, gandalf,
       "object 2's on-touch",
       "line 1, column 11: the line \"" + std::string(40, 'W') +
           "\" is 240 pixels wide and cannot fit a label of at most 208\n",
       labelWidth},
      {"a script given by an action that does not read",
       [](const std::string& t) { return withLogic(t, "script self 5r\"Off"); }, gandalf,
       "object 2's on-touch",
       "line 1, column 15: script character 3: the text opened at character 3 is never closed\n",
       actorScript},
      {"a text of a script given by an action too wide for the label",
       [&](const std::string& t) { return withLogic(t, "script self 5r\"" + wide + "\""); },
       gandalf, "object 2's on-touch",
       "line 1, column 15: the text at script character 3 \"" + std::string(40, 'W') +
           "\" is 240 pixels wide",
       labelWidth},
      {"a script given to an actor that plays none",
       [](const std::string& t) {
         // The wall follower is renamed to a single word in the same way. The script itself reads
         // well, so this is a warning, placed at the start of the action and not at the script.
         return replaced(withLogic(t, "script twin r"), "name=\"the wall follower\"",
                         "name=\"twin\"");
       },
       gandalf, "object 2's on-touch",
       "line 1, column 1: actor 3 \"twin\" is a WallFollowerActor, which plays no script: the "
       "script changes nothing\n",
       std::nullopt},
      {"a closing line wider than the screen",
       [&](const std::string& t) { return withLogic(t, "end Bye | " + screenWide); }, gandalf,
       "object 2's on-touch",
       "line 1, column 11: the closing line \"" + std::string(60, 'W') +
           "\" is 360 pixels wide, wider than the 320 of the screen\n",
       closingText},
      {"a closing text of more lines than the screen shows, on a trigger",
       [&](const std::string& t) {
         return replaced(withLogic(t), ">end The end<", "># the way out\n" + manyLines + "<");
       },
       "<object id=\"7\"", "trigger 7's on-enter",
       "line 2, column 5: the closing text has 21 lines; the screen shows 20\n", closingText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mistake);
    TempDir dir;
    writeSources(dir.path(), c.edit);
    std::ifstream in(dir.path() / "world.tmx");
    const std::string tmx{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto checked = tool({"check", (dir.path() / "world.tmx").string()});
    const std::string said = checked.out + checked.err;
    const std::string file = (dir.path() / "world.tmx").string() + ": ";
    const std::string place =
        "line " + std::to_string(lineOf(tmx, c.object)) + ": " + c.property + ", " + c.said;
    if (c.kind) {
      EXPECT_EQ(checked.code, 1) << said;
      // Its one fault, and its kind's hint right after it.
      EXPECT_NE(said.find(file + place), std::string::npos) << said;
      // The hint is looked for from the fault onward, so one printed ahead of it would not pass.
      // If the fault was not found, this search fails as well and does not throw.
      const size_t at = said.find(place);
      const std::string hint = file + "hint: " + authoring::faultHint(*c.kind) + "\n";
      EXPECT_NE(said.find(hint, at), std::string::npos) << said;
      // A count of exactly one shows that the mistake did not set off further faults.
      EXPECT_NE(said.find(file + "1 fault\n"), std::string::npos) << said;
    } else {
      EXPECT_EQ(checked.code, 0) << said;
      // The word "warning" comes between the file and the place, so a fault with the same text
      // would not match here.
      EXPECT_NE(said.find(file + "warning: " + place), std::string::npos) << said;
    }
    for (const std::string& a : c.absent) EXPECT_EQ(said.find(a), std::string::npos) << said;
  }
}

// The demo and every example world, whose logic (where they have any) the checks find nothing
// to say of.
TEST(TiledEvents, TheExampleWorldsCheckWithoutAWarning) {
  const fs::path assets = TARNBEL_ASSETS_DIR;
  std::vector<fs::path> maps = {assets / "world.tmx"};
  // Every entry in the folder is taken for a world with its own world.tmx, so a new example is
  // covered as soon as it is added, and a stray file there makes the test fail.
  for (const fs::directory_entry& world : fs::directory_iterator(assets / "worlds"))
    maps.push_back(world.path() / "world.tmx");
  // Without a minimum, an empty worlds folder would let the test pass having checked little more
  // than the demo.
  ASSERT_GE(maps.size(), 3u) << "the demo, the Lanterns and the quest";
  for (const fs::path& tmx : maps) {
    SCOPED_TRACE(tmx.string());
    const auto checked = tool({"check", tmx.string()});
    EXPECT_EQ(checked.code, 0) << checked.err;
    // The whole output is compared, not searched, so one extra line on either stream is enough to
    // fail.
    EXPECT_EQ(checked.out + checked.err, tmx.string() + ": ok (world map)\n");
  }
}

}  // namespace
