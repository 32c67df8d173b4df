// The program with a world file: the demo's own world as a file changes nothing, a world of
// many actors thinks, sorts, labels and throws as the four do, a world's song plays on its
// channels, and a file the reader refuses ends the program before anything is installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "actors/actor.h"
#include "actors/player_actor.h"
#include "actors/wall_follower_actor.h"
#include "core/fatal_sites.h"
#include "driver/program.h"
#include "driver/world_file.h"
#include "graphics/frame.h"
#include "graphics/level.h"
#include "hosts/headless/headless_host.h"
#include "music/music.h"
#include "support/program_run.h"
#include "support/test_level.h"

namespace driver {
namespace {

using actors::ActorType;
using platform::InputEvent;
using Bytes = std::vector<uint8_t>;

class ProgramWorldTest : public testing_support::ProgramRun {
 protected:
  ProgramWorldTest() { level.write(dir.path() / "EDITOR.DAT"); }

  void writeWorld(const WorldFile& world, const char* name = "WORLD.DAT") {
    testing_support::writeFile(dir.path() / name, encodeWorldFile(world));
  }
};

// Walks, throws the boomerang twice and walks on: every part of the demo's world in play.
hosts::Recording walkAndThrow() {
  using input::scan::ctrl;
  using input::scan::down;
  using input::scan::right;
  hosts::Recording r;
  r.events = {{20, InputEvent::Kind::key, right},        {60, InputEvent::Kind::key, ctrl},
              {64, InputEvent::Kind::key, ctrl | 0x80},  {120, InputEvent::Kind::key, right | 0x80},
              {124, InputEvent::Kind::key, down},        {200, InputEvent::Kind::key, ctrl},
              {204, InputEvent::Kind::key, ctrl | 0x80}, {400, InputEvent::Kind::key, down | 0x80}};
  return r;
}

TEST_F(ProgramWorldTest, TheBuiltinWorldAsAFileMakesTheSameRunToTheLastDeviceWrite) {
  ASSERT_EQ(run({.lastFrame = 300}, walkAndThrow()), 0);
  const std::vector<std::string> without = trace;
  const std::string printed = out.str();
  EXPECT_FALSE(program->worldFile);

  writeWorld(builtinWorld());
  ASSERT_EQ(run({.lastFrame = 300}, walkAndThrow()), 0);
  ASSERT_TRUE(program->worldFile);
  EXPECT_EQ(*program->worldFile, builtinWorld());
  EXPECT_EQ(trace, without);
  EXPECT_EQ(out.str(), printed);
  EXPECT_EQ(machine->dos().openFiles(), 0u);
}

TEST_F(ProgramWorldTest, TheFileIsFoundWhateverTheCaseOfItsName) {
  WorldFile world = builtinWorld();
  world.actors[0].speech = "Found";
  writeWorld(world, "world.dat");
  ASSERT_EQ(run({.lastFrame = 1}), 0);
  EXPECT_EQ(program->actorTable[1].speech.view(), "Found");
}

TEST_F(ProgramWorldTest, AFileTheReaderRefusesEndsTheProgramBeforeAnythingIsInstalled) {
  const Bytes good = encodeWorldFile(builtinWorld());
  Bytes secondHero = good;
  secondHero[11] = 0;  // actor 1's type
  Bytes trailing = good;
  trailing.push_back(0);
  struct Case {
    const char* what;
    Bytes bytes;
    const char* says;
  };
  const Case cases[] = {
      {"an empty file", {}, "at byte 0: the file ends inside the magic"},
      {"a level file", level.bytes(), "at byte 0: not a world file"},
      {"a file cut short", Bytes(good.begin(), good.begin() + 40), "at byte 32: actor 1's speech"},
      {"no hero first", secondHero, "at byte 11: actor 1 is the hero"},
      {"a byte too many", trailing, "1 bytes follow the last channel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::writeFile(dir.path() / "WORLD.DAT", c.bytes);
    EXPECT_EQ(run(), worldRefusedExitCode);
    ASSERT_TRUE(program->worldFault);
    EXPECT_NE(program->worldFault->find(c.says), std::string::npos) << *program->worldFault;
    EXPECT_FALSE(program->worldFile);
    // Nothing was installed, so nothing needed restoring: no vector set, no mode changed.
    EXPECT_TRUE(std::none_of(trace.begin(), trace.end(), [](const std::string& s) {
      return s.rfind("setvec", 0) == 0 || s.rfind("int10", 0) == 0;
    }));
    EXPECT_EQ(machine->vga().mode(), 0x03);
    EXPECT_EQ(machine->dos().openFiles(), 0u);
    EXPECT_EQ(out.str(), "");
  }
}

TEST_F(ProgramWorldTest, AWorldFileThatIsNoFileIsRefusedWithItsDosError) {
  std::filesystem::create_directory(dir.path() / "WORLD.DAT");
  EXPECT_EQ(run(), worldRefusedExitCode);
  ASSERT_TRUE(program->worldFault);
  EXPECT_NE(program->worldFault->find("could not be opened (DOS error 5)"), std::string::npos)
      << *program->worldFault;
}

// The largest file the layout allows: 64 rows with three texts of 255 bytes each, nine channels
// of 65535 bytes. It plays; the same file with one byte more is refused for its size alone,
// before it is read (read, it would be refused for the byte after the last channel).
TEST_F(ProgramWorldTest, TheLargestWorldPlaysAndAByteMoreIsRefusedForItsSize) {
  WorldFile largest = builtinWorld();
  const WorldActor boomerang = largest.actors.back();
  largest.actors.pop_back();
  while (largest.actors.size() < maxWorldActors - 1) largest.actors.push_back(largest.actors[1]);
  largest.actors.push_back(boomerang);
  for (WorldActor& a : largest.actors) {
    a.name = std::string(255, 'n');
    a.speech = std::string(255, 's');
    a.script = "200-" + std::string(251, '.');  // a long pause, then nothing
  }
  // Each channel waits on its first note for longer than the run; the rest is never read.
  Bytes channel(maxWorldChannelBytes, 0);
  const Bytes note = {'A', 0x03, 0x30, 'a', 200};
  std::copy(note.begin(), note.end(), channel.begin());
  largest.channels.assign(maxWorldChannels, channel);
  Bytes bytes = encodeWorldFile(largest);
  ASSERT_EQ(bytes.size(), size_t{639765});
  ASSERT_EQ(bytes.size(), maxWorldFileBytes);

  testing_support::writeFile(dir.path() / "WORLD.DAT", bytes);
  EXPECT_EQ(run({.lastFrame = 2}), 0);
  ASSERT_TRUE(program->worldFile);
  EXPECT_EQ(*program->worldFile, largest);
  EXPECT_EQ(program->actorTable.count(), 64);

  bytes.push_back(0);
  testing_support::writeFile(dir.path() / "WORLD.DAT", bytes);
  EXPECT_EQ(run(), worldRefusedExitCode);
  EXPECT_EQ(program->worldFault, "it is 639766 bytes, more than a world file can be (639765)");
  EXPECT_EQ(machine->dos().openFiles(), 0u);
}

// Twenty actors in the hero's room: the hero, six scripted characters, six that wander, five
// wall followers and the boomerang. Each stands in a column of its own, on a row that does not
// follow its index, with a label of a colour of its own.
WorldFile crowd() {
  WorldFile w;
  constexpr int16_t room = 13;
  for (int i = 0; i < 20; ++i) {
    WorldActor a;
    a.type = i == 0       ? ActorType::playerActor
             : i == 19    ? ActorType::actor
             : i % 3 == 1 ? ActorType::actor
             : i % 3 == 2 ? ActorType::wallFollowerActor
                          : ActorType::actor;
    a.spriteBase = 1;
    a.roomCol = room;
    a.x = static_cast<int16_t>(16 + (i % 10) * 16);
    a.y = static_cast<int16_t>(16 + ((i * 7) % 20) * 6);
    a.speechColor = static_cast<uint8_t>(100 + i);
    a.name = "actor " + std::to_string(i + 1);
    a.speech = i == 19 ? "" : std::string(1, static_cast<char>('A' + i));
    // Scripted ones pause, then walk; the ones of i % 3 == 0 wander (no script).
    if (i % 3 == 1 && i != 19) a.script = std::to_string(i) + "-r" + "\"moved\"";
    // The boomerang has a script it must never run.
    if (i == 19) a.script = "dddd";
    w.actors.push_back(a);
  }
  // The hero on the left, where the others' walks do not reach it.
  w.actors[0].x = 0;
  w.actors[0].y = 144;
  w.channels = {Bytes(music::builtinSong.begin(), music::builtinSong.end())};
  return w;
}

TEST_F(ProgramWorldTest, TwentyActorsAreCreatedInTheirTypesWithTheBoomerangLast) {
  const WorldFile w = crowd();
  writeWorld(w);
  ASSERT_EQ(run({.lastFrame = 1}), 0);
  const actors::ActorTable& table = program->actorTable;
  ASSERT_EQ(table.count(), 20);
  for (uint8_t i = 1; i <= 20; ++i) {
    SCOPED_TRACE(int{i});
    const WorldActor& row = w.actors[i - 1u];
    const actors::Actor& a = table[i];
    const ActorType type = dynamic_cast<const actors::PlayerActor*>(&a) ? ActorType::playerActor
                           : dynamic_cast<const actors::WallFollowerActor*>(&a)
                               ? ActorType::wallFollowerActor
                               : ActorType::actor;
    EXPECT_EQ(type, row.type);
    EXPECT_EQ(a.roomCol, row.roomCol);
    EXPECT_EQ(a.speechColor, row.speechColor);
    EXPECT_EQ(a.speech.view(), row.speech);
    EXPECT_EQ(a.script.view(), row.script);
  }
  EXPECT_EQ(program->world.boomerang, &table[20]);
  EXPECT_EQ(program->world.boomerangIndex, 20);
  EXPECT_EQ(program->world.frame.drawCount, 19);
}

TEST_F(ProgramWorldTest, TwentyActorsAreDrawnInDepthOrderEachWithItsLabel) {
  const WorldFile w = crowd();
  writeWorld(w);
  std::vector<uint8_t> order;
  std::vector<std::size_t> labelPixels(20, 0);
  ASSERT_EQ(run({.lastFrame = 2,
                 .framePresented =
                     [&](uint32_t frame) {
                       if (frame != 2) return;
                       const actors::DrawOrder& d = program->world.drawOrder;
                       for (int16_t p = 1; p <= program->world.frame.drawCount; ++p)
                         order.push_back(d[p]);
                       const uint8_t* screen = machine->vga().memory();
                       for (std::size_t k = 0; k < graphics::frameBytes; ++k)
                         if (screen[k] >= 100 && screen[k] < 120) ++labelPixels[screen[k] - 100];
                     }}),
            0);
  // Frame 2 sorts by the keys frame 1 gave: by row in the room, so by y; equal rows keep an
  // order of their own, which this crowd does not have.
  std::vector<uint8_t> byY(19);
  for (uint8_t i = 0; i < 19; ++i) byY[i] = static_cast<uint8_t>(i + 1);
  std::stable_sort(byY.begin(), byY.end(),
                   [&](uint8_t a, uint8_t b) { return w.actors[a - 1u].y < w.actors[b - 1u].y; });
  EXPECT_EQ(order, byY);
  for (int i = 0; i < 19; ++i) EXPECT_GT(labelPixels[i], 0u) << "no label of actor " << i + 1;
  EXPECT_EQ(labelPixels[19], 0u);  // the boomerang, waiting, takes no part
}

// The actors' state that thinking changes, for comparing two runs.
std::vector<int> thought(const actors::ActorTable& t) {
  std::vector<int> s;
  for (uint8_t i = 1; i <= t.count(); ++i)
    for (int v : {int{t[i].x}, int{t[i].y}, int{t[i].facing}, int{t[i].scriptPos},
                  int{t[i].speech.length()}})
      s.push_back(v);
  return s;
}

TEST_F(ProgramWorldTest, ActorsBeforeTheBoomerangThinkOnceAFrameInIndexOrder) {
  const WorldFile w = crowd();
  writeWorld(w);
  ASSERT_EQ(run({.lastFrame = 40}), 0);
  const std::vector<int> played = thought(program->actorTable);

  // The same 40 frames thought by hand on the same map and the same random sequence: actors
  // 1 to 19 in index order, then in the reverse order, which the wanderers' draws tell apart.
  auto byHand = [&](bool reversed) {
    hosts::HeadlessHost otherHost;
    platform::Machine other(otherHost);
    Bytes map;
    for (int row = 0; row < graphics::mapRows; ++row)
      for (int col = 0; col < graphics::mapColumns; ++col) map.push_back(level.cell(col, row));
    actors::ActorTable table;
    actors::createStartActors(table, w.actors);
    actors::World world;
    world.levelMap = map.data();
    world.boomerang = &table[20];
    world.boomerangIndex = 20;
    world.frame.drawCount = 19;
    world.random = [&other](uint16_t bound) { return other.runtime().random(bound); };
    for (int frame = 0; frame < 40; ++frame)
      for (int k = 1; k <= 19; ++k) table[static_cast<uint8_t>(reversed ? 20 - k : k)].think(world);
    return thought(table);
  };
  EXPECT_EQ(played, byHand(false));
  ASSERT_NE(byHand(false), byHand(true)) << "the crowd does not tell the orders apart";
  // The boomerang never ran its script.
  EXPECT_EQ(program->actorTable[20].scriptPos, 0);
  EXPECT_EQ(program->actorTable[20].y, w.actors[19].y);
}

TEST_F(ProgramWorldTest, TheHeroThrowsTheLastActorAndItIsDrawnWhileItFlies) {
  writeWorld(crowd());
  hosts::Recording input;
  input.events = {{8, InputEvent::Kind::key, input::scan::ctrl},
                  {12, InputEvent::Kind::key, input::scan::ctrl | 0x80}};
  std::vector<uint8_t> drawCounts;
  bool boomerangDrawn = false;
  ASSERT_EQ(run({.lastFrame = 30,
                 .framePresented =
                     [&](uint32_t) {
                       const actors::World& world = program->world;
                       drawCounts.push_back(world.frame.drawCount);
                       for (int16_t p = 1; p <= world.frame.drawCount; ++p)
                         if (world.drawOrder[p] == 20) boomerangDrawn = true;
                     }},
                input),
            0);
  // Thrown in frame 3's think: drawn from frame 4 while it flies, then gone again.
  ASSERT_GE(drawCounts.size(), 5u);
  EXPECT_EQ(drawCounts[2], 19);
  EXPECT_EQ(drawCounts[3], 20);
  EXPECT_TRUE(boomerangDrawn);
  EXPECT_EQ(drawCounts.back(), 19);
  EXPECT_EQ(program->actorTable[20].spriteBase, actors::boomerangSprite);
}

// One note on each of three channels, each its own instrument and pitch.
WorldFile threeChannels() {
  WorldFile w = builtinWorld();
  w.channels = {{'B', 0x04, 0x3F, 'a', 20, 0x00},
                {'C', 0x03, 0x30, 'e', 20, 0x00},
                {'D', 0x05, 0x20, 'l', 20, 0x00}};
  return w;
}

// The synthesiser writes of a run, as "RR VV".
std::vector<std::string> oplWrites(const std::vector<std::string>& trace) {
  std::vector<std::string> writes;
  for (const std::string& s : trace) {
    if (s.rfind("out 388 ", 0) == 0) writes.push_back(s.substr(8));
    if (s.rfind("out 389 ", 0) == 0) writes.back().append(" ").append(s, 8);
  }
  return writes;
}

TEST_F(ProgramWorldTest, AWorldsSongPlaysOnItsChannelsAndASilentWorldIsSilent) {
  writeWorld(threeChannels());
  ASSERT_EQ(run({.lastFrame = 3}), 0);
  const std::vector<std::string> writes = oplWrites(trace);
  auto wrote = [&](const std::string& w) {
    return std::find(writes.begin(), writes.end(), w) != writes.end();
  };
  // Each channel's note: its instrument's connection register, its F-number's low byte, then
  // key-on with its octave's block and the F-number's high bits.
  const struct {
    int channel;
    uint8_t block;
    char note;
  } notes[] = {{0, 4, 'a'}, {1, 3, 'e'}, {2, 5, 'l'}};
  for (const auto& n : notes) {
    SCOPED_TRACE(n.channel);
    const uint16_t f = music::noteFNumbers[static_cast<std::size_t>(n.note - 'a')];
    char low[32], key[32], connection[32];
    std::snprintf(low, sizeof low, "A%d %02X", n.channel, f & 0xFF);
    std::snprintf(key, sizeof key, "B%d %02X", n.channel, 0x20 | n.block << 2 | f >> 8);
    std::snprintf(connection, sizeof connection, "C%d ", n.channel);
    const auto at = [&](const std::string& w) {
      return std::find(writes.begin(), writes.end(), w);
    };
    ASSERT_NE(at(low), writes.end()) << low;
    EXPECT_EQ(at(key), at(low) + 1) << key;
    EXPECT_TRUE(std::any_of(writes.begin(), at(low), [&](const std::string& s) {
      return s.rfind(connection, 0) == 0;
    })) << "no instrument before the note";
  }
  // Silenced at the exit: every channel in use muted and keyed off, and no other.
  EXPECT_TRUE(wrote("B2 00"));
  EXPECT_FALSE(std::any_of(writes.begin(), writes.end(),
                           [](const std::string& s) { return s.rfind("B3 ", 0) == 0; }));

  WorldFile silent = builtinWorld();
  silent.channels.clear();
  writeWorld(silent);
  ASSERT_EQ(run({.lastFrame = 20}), 0);
  // Only the modes engineInit sets: no event is ever read, nothing silenced.
  EXPECT_EQ(oplWrites(trace), (std::vector<std::string>{"08 00", "01 20", "BD DF"}));
}

TEST_F(ProgramWorldTest, ASongFaultInAWorldIsTheRangeErrorWhenTheSequencerReachesIt) {
  WorldFile w = builtinWorld();
  w.channels = {{'B', 0x04, 0x3F, 'a', 8, 'Z'}};  // after a note, a letter past N
  writeWorld(w);
  EXPECT_EQ(run(), 201);
  EXPECT_EQ(machine->runtime().lastTermination().errorAddress, core::fatalSite::musicInstrument);
  EXPECT_EQ(machine->vga().mode(), 0x03);  // restored by the exit handler
}

// Starts the design never has: outside rooms, outside the map, at the widths' ends. The game
// plays them or ends with the range error; nothing is written outside a buffer (the asan
// preset checks that).
TEST_F(ProgramWorldTest, StartsAnywhereEndInAGameOrTheRangeError) {
  const int16_t extremes[] = {-32768, -13, -1, 0, 5, 13, 191, 247, 259, 32767};
  for (const int16_t v : extremes) {
    SCOPED_TRACE(v);
    WorldFile w = builtinWorld();
    for (WorldActor& a : w.actors) {
      a.x = v;
      a.roomRow = v;
    }
    w.actors[2].roomCol = v;
    w.actors[2].y = v;
    writeWorld(w);
    hosts::Recording input = walkAndThrow();
    const int code = run({.lastFrame = 100}, input);
    EXPECT_TRUE(code == 0 || code == 201) << code;
  }
}

}  // namespace
}  // namespace driver
