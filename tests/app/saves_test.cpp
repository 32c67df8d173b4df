// Saves: their text, what of the input they keep, the world's hash and where they live.
#include "app/saves.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/test_level.h"

namespace app {
namespace {

using platform::InputEvent;

// A set top bit marks a release: 0x4D is a key going down and 0xCD the same key let go, as 0x01
// and 0x81 are for Escape.
InputEvent key(uint32_t tick, uint8_t byte) {
  return {.tick = tick, .kind = InputEvent::Kind::key, .byte = byte};
}
InputEvent buttons(uint32_t tick, bool one, bool two) {
  return {.tick = tick, .kind = InputEvent::Kind::buttons, .button1 = one, .button2 = two};
}

// The name given here is what parseSave puts at the head of its error messages, so the refusal
// cases below all expect text that starts with "s.save".
Save parsed(const std::string& text) {
  std::istringstream in(text);
  return parseSave(in, "s.save");
}

TEST(Saves, TextReadsBackAsWritten) {
  hosts::Recording input;
  input.joystickPresent = true;
  input.start = hosts::StartCell{.col = 259, .row = 219};
  input.events = {key(0, 0x4D),
                  buttons(7, true, false),
                  {.tick = 9, .kind = InputEvent::Kind::stick, .x = 3, .y = 700}};
  // 4294967295 is the largest tick 32 bits can hold, so the top of the range must survive the
  // trip; one more is refused in the next test.
  const std::string text = formatSave("0123456789abcdef", 4294967295u, input);
  // Searching backwards from position 0 can match only at the start, so a result of 0 means the
  // text has this prefix. The events after it are checked by reading them back.
  EXPECT_EQ(
      text.rfind("tarnbel-save 1\nworld 0123456789abcdef\ntick 4294967295\ntarnbel-input 1\n", 0),
      0u)
      << text;
  const Save save = parsed(text);
  EXPECT_EQ(save.world, "0123456789abcdef");
  EXPECT_EQ(save.tick, 4294967295u);
  EXPECT_TRUE(save.input.joystickPresent);
  EXPECT_EQ(save.input.start, input.start);
  EXPECT_EQ(save.input.events, input.events);
  // Lines ended as Windows ends them read the same.
  std::string crlf;
  for (const char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(parsed(crlf).input.events, input.events);
}

TEST(Saves, AnythingButASaveIsRefusedWithItsPlace) {
  const std::string head = "tarnbel-save 1\nworld 0123456789abcdef\n";
  struct Case {
    const char* what;
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"empty", "", "s.save:1: not a save: the first line must be \"tarnbel-save 1\""},
      {"a recording", "tarnbel-input 1\n10 key 0x1C\n",
       "s.save:1: not a save: the first line must be \"tarnbel-save 1\""},
      {"torn after its header", "tarnbel-save 1\n",
       "s.save:2: expected \"world HASH\", HASH 16 hex digits"},
      {"a short hash", "tarnbel-save 1\nworld 0123\ntick 1\n",
       "s.save:2: expected \"world HASH\", HASH 16 hex digits"},
      {"capital hex", "tarnbel-save 1\nworld 0123456789ABCDEF\ntick 1\n",
       "s.save:2: expected \"world HASH\", HASH 16 hex digits"},
      {"no tick", head, "s.save:3: expected \"tick N\""},
      {"a tick past 32 bits", head + "tick 4294967296\ntarnbel-input 1\n",
       "s.save:3: expected \"tick N\", N a whole number of 0 to 4294967295"},
      {"a signed tick", head + "tick -1\ntarnbel-input 1\n",
       "s.save:3: expected \"tick N\", N a whole number of 0 to 4294967295"},
      {"no input", head + "tick 5\n",
       "s.save (its input, from line 4):1: empty file; the first line must be \"tarnbel-input "
       "1\""},
      {"a bad event", head + "tick 5\ntarnbel-input 1\n3 key zz\n",
       "s.save (its input, from line 4):2: "},
      {"an event after the tick", head + "tick 5\ntarnbel-input 1\n6 key 0x1C\n",
       "s.save: an input at tick 6, after the save's tick 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      // A refusal throws, so the failure after this call is reached only if the text was accepted.
      parsed(c.text);
      ADD_FAILURE() << "read as a save";
    } catch (const SaveError& e) {
      // Only the start is compared, which lets the bad event's case fix the place of the fault and
      // leave the wording after it free.
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
  }
}

TEST(Saves, KeptInputEndsBeforeTheQuit) {
  struct Case {
    const char* what;
    std::vector<InputEvent> events;
    std::vector<InputEvent> kept;
    uint32_t tick;  // of the save, the session's last being 500
  };
  // The cut falls on the tick of the last quit, not on the event itself: with Escape at 40, the
  // key 0x1D of tick 40 goes too although it came first, and the save's tick is 39. A quit at tick
  // 0 has no tick before it, so the result stays 0 instead of wrapping round.
  const Case cases[] = {
      {"no quit: all of it", {key(0, 0x4D), key(90, 0xCD)}, {key(0, 0x4D), key(90, 0xCD)}, 500},
      {"Escape and its release go, with their tick's other keys",
       {key(0, 0x4D), key(40, 0x1D), key(40, 0x01), key(44, 0x81)},
       {key(0, 0x4D)},
       39},
      {"only the last Escape counts",
       {key(10, 0x01), key(12, 0x81), key(30, 0x4D), key(60, 0x01)},
       {key(10, 0x01), key(12, 0x81), key(30, 0x4D)},
       59},
      {"Escape's release alone is no quit", {key(5, 0x81)}, {key(5, 0x81)}, 500},
      {"button 2 quits, button 1 does not",
       {buttons(20, true, false), buttons(25, false, false), buttons(70, false, true)},
       {buttons(20, true, false), buttons(25, false, false)},
       69},
      {"a quit at the first tick keeps nothing", {key(0, 0x01)}, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    hosts::Recording input;
    input.events = c.events;
    const KeptInput kept = inputBeforeQuit(input, 500);
    EXPECT_EQ(kept.input.events, c.kept);
    EXPECT_EQ(kept.tick, c.tick);
  }
}

TEST(Saves, ContinuingGoesLiveAfterTheSaveAndAllItsInput) {
  Save save;
  save.tick = 80;
  EXPECT_EQ(liveTickOf(save), 81u);
  // An event on the save's own tick is the latest that parseSave accepts, and it must not push the
  // live tick past 81.
  save.input.events = {key(80, 0x4D)};
  EXPECT_EQ(liveTickOf(save), 81u);
}

TEST(Saves, WorldHashTellsFilesApart) {
  const platform::MemoryFolder world = {{.name = "EDITOR.DAT", .bytes = {1, 2, 3}},
                                        {.name = "SPRITELIB.DAT", .bytes = {4}}};
  const std::string hash = worldHash(world);
  EXPECT_EQ(hash.size(), 16u);
  EXPECT_EQ(worldHash(world), hash);
  platform::MemoryFolder changed = world;
  changed[0].bytes[2] = 4;
  EXPECT_NE(worldHash(changed), hash);
  // A byte moved from one file to the next is another world.
  const platform::MemoryFolder moved = {{.name = "EDITOR.DAT", .bytes = {1, 2}},
                                        {.name = "SPRITELIB.DAT", .bytes = {3, 4}}};
  // Both worlds have the same names and the same bytes 1, 2, 3, 4 in a row, so the hash must also
  // depend on where one file ends and the next begins.
  EXPECT_NE(worldHash(moved), hash);
  EXPECT_NE(worldHash({world[0]}), hash);  // a file taken away
  // A fixed value catches a change to the hash itself, which the comparisons above would let
  // through.
  EXPECT_EQ(worldHash({}), "cbf29ce484222325");
}

TEST(Saves, FolderIsTheUsersData) {
  struct Case {
    const char* what;
    DataPlaces places;
    std::optional<std::filesystem::path> folder;
  };
  // XDG_DATA_HOME wins over HOME when both are set. Under the Windows convention HOME is not a
  // fallback: without APPDATA there is no folder at all.
  const Case cases[] = {
      {"XDG_DATA_HOME",
       {.xdgDataHome = "/x", .home = "/home/a"},
       std::filesystem::path("/x/tarnbel/saves")},
      {"HOME without it",
       {.home = "/home/a"},
       std::filesystem::path("/home/a/.local/share/tarnbel/saves")},
      {"neither", {}, std::nullopt},
      {"Windows",
       {.home = "/home/a", .convention = DataConvention::windows, .appData = "C:/AD"},
       std::filesystem::path("C:/AD") / "Tarnbel" / "saves"},
      {"Windows without APPDATA",
       {.home = "/home/a", .convention = DataConvention::windows},
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(savesFolder(c.places), c.folder);
  }
  // Each world's place its own file, the same every time.
  EXPECT_EQ(savePath("/s", "/w/a"), savePath("/s", "/w/a"));
  EXPECT_NE(savePath("/s", "/w/a"), savePath("/s", "/w/b"));
  // The world is itself a path with slashes, yet its save must sit directly in the folder.
  EXPECT_EQ(savePath("/s", "/w/a").parent_path(), std::filesystem::path("/s"));
}

// The window's writer, as it plays: each save whole in its place, what came before a quit; a
// write that fails leaves the save before it and is said once however many fail.
TEST(Saves, WriterKeepsEachSaveWholeAndSaysTheFirstFailureOnce) {
  testing_support::TempDir dir;
  const std::string world = "0123456789abcdef";
  const std::filesystem::path path = dir.path() / "saves" / "a.save";
  // Reads the file afresh at each call, in binary so that line ends are compared as they were
  // written.
  const auto text = [&] {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  };
  std::ostringstream err;
  {
    // The test never creates the "saves" folder, so a save that reads back also shows that the
    // writer made it.
    SaveWriter writer({.path = path, .world = world});
    writer.keep("tarnbel-input 1\n5 key 0x4D\n", 40);
    // This replaces the save of tick 40. Escape at 70 cuts the input there, so the file ends at
    // tick 69 with the events of 5 and 60, and the 75 goes unused.
    writer.keep("tarnbel-input 1\n5 key 0x4D\n60 key 0xCD\n70 key 0x01\n", 75);
    writer.finish(err);
    hosts::Recording kept;
    kept.events = {key(5, 0x4D), key(60, 0xCD)};
    EXPECT_EQ(text(), formatSave(world, 69, kept));
    EXPECT_EQ(err.str(), "");
  }
  // Its folder a file: no save can be made there.
  const std::filesystem::path blocked = dir.path() / "file" / "a.save";
  // The unnamed stream closes at the end of the statement, leaving a plain file where the save's
  // parent folder would have to be.
  std::ofstream(dir.path() / "file") << "not a folder";
  SaveWriter writer({.path = blocked, .world = world});
  writer.keep("tarnbel-input 1\n", 10);
  writer.keep("tarnbel-input 1\n", 20);
  writer.finish(err);
  // A third failure, after a finish has already reported, must add nothing to err.
  writer.keep("tarnbel-input 1\n", 30);
  writer.finish(err);
  const std::string said = err.str();
  EXPECT_EQ(said.rfind("tarnbel: " + blocked.string() + ": cannot write: ", 0), 0u) << said;
  // The first newline being the last character proves a single line. An empty text would pass this
  // too, so the prefix check above is what shows that something was said.
  EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
  EXPECT_NE(said.find("; the previous save is kept\n"), std::string::npos) << said;
}

}  // namespace
}  // namespace app
