// The world file's reader and writer: the layout byte by byte, the limits of every field, each
// structural fault with its offset, and the demo's own world.
#include "driver/world_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actors/start_table.h"
#include "music/music.h"

namespace driver {
namespace {

using actors::ActorType;
using Bytes = std::vector<uint8_t>;

// Builds a file by hand, field by field, so that the layout is pinned independently of the
// writer.
struct FileBuilder {
  Bytes bytes;
  FileBuilder& u8(uint8_t v) {
    bytes.push_back(v);
    return *this;
  }
  // Numbers are stored low byte first, so 247 becomes F7 00 and 0x8000 becomes 00 80. Negative
  // fields are passed as their 16-bit pattern: 0xFFFF for -1, 0xFFF3 for -13.
  FileBuilder& u16(uint16_t v) {
    return u8(static_cast<uint8_t>(v)).u8(static_cast<uint8_t>(v >> 8));
  }
  // A text is one length byte and then its bytes, with no terminator. The cast drops everything
  // above 8 bits, so a text of 256 bytes would get the length 0; callers must stay within 255.
  FileBuilder& str(const std::string& s) {
    u8(static_cast<uint8_t>(s.size()));
    bytes.insert(bytes.end(), s.begin(), s.end());
    return *this;
  }
  // Eight bytes of magic and two of version, so whatever follows a header starts at offset 10.
  FileBuilder& header(uint16_t version = 1) {
    bytes.insert(bytes.end(), {'T', 'B', 'W', 'O', 'R', 'L', 'D', 0x1A});
    return u16(version);
  }
  // A row: 12 bytes of values, then its three texts.
  FileBuilder& row(uint8_t type, const std::string& name = "", const std::string& speech = "",
                   const std::string& script = "") {
    // With empty texts a row takes 15 bytes: 1 for the type, 10 for five 16-bit numbers, 1 for the
    // speech colour and 3 zero lengths. The fault offsets further down rest on that size.
    return u8(type).u16(1).u16(13).u16(0).u16(32).u16(16).u8(2).str(name).str(speech).str(script);
  }
};

// A minimal well-formed file: hero and boomerang, one channel of one byte.
Bytes minimalFile() {
  FileBuilder f;
  // 10 bytes of header, 1 of actor count, two rows of 15, 1 of channel count, 2 of length and 1 of
  // stream make 45 bytes. The hero's row (type 1) has to come first and an Actor (type 0) last.
  f.header().u8(2).row(1).row(0).u8(1).u16(1).u8(0);
  return f.bytes;
}

TEST(WorldFile, ReadsEveryFieldWhereTheLayoutPutsIt) {
  FileBuilder f;
  f.header().u8(3);
  // The hero with every field at a distinct value, negative ones among them.
  f.u8(1).u16(0xFFFF).u16(247).u16(209).u16(192).u16(160).u8(200).str("hero").str("Hi").str("");
  // The 16-bit fields are signed when read: 0x8000 comes back as -32768, 0x7FFF as 32767 and
  // 0xFFF3 as -13. Only the script is given here, so a reader that mixed up the three texts would
  // show it.
  f.u8(2).u16(0x8000).u16(0x7FFF).u16(0xFFF3).u16(0).u16(1).u8(0).str("").str("").str("5r");
  f.u8(0).u16(25).u16(0).u16(0).u16(0).u16(0).u8(15).str("boomerang").str("").str("");
  // Two channels, each with its own 16-bit length. The zero bytes belong to the streams and must
  // survive, since the length alone decides where a channel ends.
  f.u8(2).u16(3).u8(0x41).u8(0x00).u8(0x00).u16(2).u8(0x5C).u8(0x00);
  const WorldFile w = parseWorldFile(f.bytes);

  ASSERT_EQ(w.actors.size(), 3u);
  const WorldActor& hero = w.actors[0];
  EXPECT_EQ(hero.type, ActorType::playerActor);
  EXPECT_EQ(hero.spriteBase, -1);
  EXPECT_EQ(hero.roomCol, 247);
  EXPECT_EQ(hero.roomRow, 209);
  EXPECT_EQ(hero.x, 192);
  EXPECT_EQ(hero.y, 160);
  EXPECT_EQ(hero.speechColor, 200);
  EXPECT_EQ(hero.name, "hero");
  EXPECT_EQ(hero.speech, "Hi");
  EXPECT_EQ(hero.script, "");
  const WorldActor& follower = w.actors[1];
  EXPECT_EQ(follower.type, ActorType::wallFollowerActor);
  EXPECT_EQ(follower.spriteBase, -32768);
  EXPECT_EQ(follower.roomCol, 32767);
  EXPECT_EQ(follower.roomRow, -13);
  EXPECT_EQ(follower.x, 0);
  EXPECT_EQ(follower.y, 1);
  EXPECT_EQ(follower.speechColor, 0);
  EXPECT_EQ(follower.script, "5r");
  EXPECT_EQ(w.actors[2].type, ActorType::actor);
  EXPECT_EQ(w.actors[2].name, "boomerang");
  EXPECT_EQ(w.channels, (std::vector<Bytes>{{0x41, 0x00, 0x00}, {0x5C, 0x00}}));

  // The writer puts every byte back where it was.
  EXPECT_EQ(encodeWorldFile(w), f.bytes);
}

// Both worlds here go through the writer and back through the reader, and the result is compared
// as a whole, so a field lost on either side fails the test.
TEST(WorldFile, HoldsEveryFieldAtItsLimits) {
  WorldFile w;
  w.actors.push_back({.type = ActorType::playerActor, .name = std::string(255, 'n')});
  // The loop stops one short of the maximum to leave room for the closing Actor: with 64 rows, i
  // runs from 1 to 62, and 62 is even, hence a wall follower, which may not be the last row.
  for (size_t i = 1; i + 1 < maxWorldActors; ++i)
    w.actors.push_back({.type = i % 2 ? ActorType::actor : ActorType::wallFollowerActor,
                        .spriteBase = static_cast<int16_t>(i),
                        .speech = std::string(255, static_cast<char>(i)),
                        .script = std::string(255, '\xFF')});
  w.actors.push_back({.type = ActorType::actor});
  // Channel ch holds ch + 1 bytes of the value ch, so swapped channels would be noticed. Number 8
  // gets 65535 bytes, the greatest length 16 bits can hold.
  for (size_t ch = 0; ch < maxWorldChannels; ++ch)
    w.channels.emplace_back(ch == 8 ? 65535 : ch + 1, static_cast<uint8_t>(ch));
  // The loop above follows the constant, so this line is what pins the limit itself to 64.
  EXPECT_EQ(w.actors.size(), 64u);
  EXPECT_EQ(parseWorldFile(encodeWorldFile(w)), w);

  // The other end of the range: two actors are the fewest a world may have, and a world may have
  // no channel at all.
  WorldFile silent;
  silent.actors = {{.type = ActorType::playerActor}, {.type = ActorType::actor}};
  EXPECT_EQ(parseWorldFile(encodeWorldFile(silent)), silent);
}

// Overwrites the byte at `at` of the minimal file.
Bytes patched(size_t at, uint8_t value) {
  Bytes b = minimalFile();
  // The checked access throws on an offset beyond the file, so a mistyped offset cannot pass
  // unnoticed.
  b.at(at) = value;
  return b;
}

Bytes truncated(size_t size) {
  Bytes b = minimalFile();
  // The size is meant to be below 45; a greater one would append zero bytes instead of cutting.
  b.resize(size);
  return b;
}

TEST(WorldFile, RefusesEachStructuralFaultAtItsOffset) {
  // The minimal file: magic 0-7, version 8-9, count 10, hero row 11-25 (type 11, spriteBase
  // 12, roomCol 14, roomRow 16, x 18, y 20, speechColor 22, the texts' lengths 23, 24, 25),
  // boomerang row 26-40, channel count 41, length 42-43, stream 44.
  const Bytes minimal = minimalFile();
  // Each offset in the table below counts on this size. If the layout changes, the test stops here
  // rather than failing in every case.
  ASSERT_EQ(minimal.size(), 45u);
  ASSERT_NO_THROW(parseWorldFile(minimal));

  // The second row starts at 26 and its values take 12 bytes, so the name's length stands at 38.
  // It promises 10 bytes where only one is left.
  auto longText = [] {
    FileBuilder f;
    f.header().u8(2).row(1).u8(0).u16(0).u16(0).u16(0).u16(0).u16(0).u8(0).u8(10).u8('a');
    return f.bytes;
  };
  // Three rows put the last one at 11 + 2 * 15 = 41, and the middle one can be given a type
  // without touching the rules for the first and the last.
  auto threeActors = [](uint8_t middle, uint8_t last) {
    FileBuilder f;
    f.header().u8(3).row(1).row(middle).row(last).u8(0);
    return f.bytes;
  };
  auto channels = [](uint8_t count) {
    FileBuilder f;
    f.header().u8(2).row(1).row(0).u8(count);
    for (uint8_t i = 0; i < count; ++i) f.u16(1).u8(0);
    return f.bytes;
  };
  struct Case {
    const char* what;
    Bytes bytes;
    size_t offset;
    std::string says;
  };
  // The first number no actor type has.
  const auto unknown = static_cast<uint8_t>(actors::actorTypes.size());
  // A fault in a number of two bytes is reported at its first byte, even if the second is the one
  // changed: byte 9 set to 1 gives version 1 + 256 = 257 at offset 8. A text or channel running
  // past the end is reported at its length, not where the file ends. Messages count actors from 1
  // and channels from 0. The space after a number in an expected text keeps "version 3 " from
  // matching a longer number.
  const Case cases[] = {
      {"an empty file", {}, 0, "ends inside the magic"},
      {"another file's bytes", patched(0, 'X'), 0, "not a world file"},
      {"a magic without its end-of-file byte", patched(7, 0), 0, "not a world file"},
      {"a file cut inside the magic", truncated(5), 0, "ends inside the magic"},
      {"a file cut inside the version", truncated(9), 8, "version"},
      {"version 0", patched(8, 0), 8, "version 0 "},
      {"version 3", patched(8, 3), 8, "version 3 "},
      {"version 257", patched(9, 1), 8, "version 257"},
      {"no actor count", truncated(10), 10, "actor count"},
      {"one actor", patched(10, 1), 10, "actor count 1 "},
      {"no actors", patched(10, 0), 10, "actor count 0 "},
      {"65 actors", patched(10, 65), 10, "actor count 65 "},
      {"255 actors", patched(10, 255), 10, "actor count 255 "},
      {"the first type number unused", patched(26, unknown), 26,
       "actor 2: type " + std::to_string(unknown) + " is none of 0 (Actor), 1 (PlayerActor), "},
      {"type 255", patched(11, 255), 11, "actor 1: type 255 "},
      {"an Actor first", patched(11, 0), 11, "actor 1 is the hero"},
      {"a wall follower first", patched(11, 2), 11, "actor 1 is the hero"},
      {"a second hero, last", patched(26, 1), 26, "second PlayerActor"},
      {"a second hero in the middle", threeActors(1, 0), 26, "actor 2: a second PlayerActor"},
      {"a wall follower last", threeActors(2, 2), 41, "actor 3 is the last row"},
      {"a file cut inside a row", truncated(17), 16, "actor 1's roomRow"},
      {"a file cut before a row's texts", truncated(23), 23, "actor 1's name's length"},
      {"a text running past the end", longText(), 38, "actor 2's name: its length 10"},
      {"no channel count", truncated(41), 41, "channel count"},
      {"10 channels", channels(10), 41, "channel count 10 "},
      {"a file cut inside a channel's length", truncated(43), 42, "channel 0's length"},
      {"a channel of no bytes", patched(42, 0), 42, "channel 0: its length is 0"},
      {"a channel running past the end", patched(42, 2), 42, "channel 0: its length 2 "},
      {"a channel of 257 bytes in a file of 45", patched(43, 1), 42, "its length 257 "},
      {"a trailing byte",
       [] {
         Bytes b = minimalFile();
         b.push_back(0);
         return b;
       }(),
       45, "1 bytes follow"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      parseWorldFile(c.bytes);
      ADD_FAILURE() << "read without a fault";
    } catch (const WorldFileError& e) {
      // The offset is compared exactly but the message only in part, so its wording may change
      // around the expected piece.
      EXPECT_EQ(e.offset, c.offset) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

TEST(WorldFile, WriterRefusesWhatTheReaderWouldRefuse) {
  const WorldActor hero{.type = ActorType::playerActor};
  const WorldActor other{.type = ActorType::actor};
  const WorldActor follower{.type = ActorType::wallFollowerActor};
  struct Case {
    const char* what;
    WorldFile world;
  };
  // The first of the 65 rows becomes the hero, which leaves the count as the only fault.
  std::vector<WorldActor> tooMany(65, other);
  tooMany[0] = hero;
  // Each world breaks one rule and keeps the others. The unknown type, for example, stands between
  // a hero and an Actor, so the rules for the first and last row cannot be what refuses it.
  const Case cases[] = {
      {"no actors", {}},
      {"the hero alone", {{hero}, {}}},
      {"65 actors", {tooMany, {}}},
      {"no hero first", {{other, other}, {}}},
      {"two heroes", {{hero, hero, other}, {}}},
      {"a wall follower last", {{hero, follower}, {}}},
      {"an unknown type",
       {{hero, {.type = static_cast<ActorType>(actors::actorTypes.size())}, other}, {}}},
      {"a name of 256 bytes",
       {{hero, {.type = ActorType::actor, .name = std::string(256, 'a')}}, {}}},
      {"a script of 256 bytes",
       {{hero, {.type = ActorType::actor, .script = std::string(256, 'r')}}, {}}},
      {"ten channels", {{hero, other}, std::vector<Bytes>(10, Bytes{0})}},
      {"an empty channel", {{hero, other}, {Bytes{}}}},
      {"a channel of 65536 bytes", {{hero, other}, {Bytes(65536, 0)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The writer has no file offset to report, so it throws std::invalid_argument where the reader
    // throws WorldFileError.
    EXPECT_THROW(encodeWorldFile(c.world), std::invalid_argument);
  }
}

// The built-in world is compared field by field with the start table and the song, then sent
// through the writer and reader.
TEST(WorldFile, BuiltinWorldIsTheProgramsOwnTableAndSong) {
  const WorldFile w = builtinWorld();
  ASSERT_EQ(w.actors.size(), actors::actorStarts.size());
  for (size_t i = 0; i < w.actors.size(); ++i) {
    SCOPED_TRACE(i);
    const actors::ActorStart& s = actors::actorStarts[i];
    const WorldActor& a = w.actors[i];
    EXPECT_EQ(a.type, s.type);
    EXPECT_EQ(a.spriteBase, s.spriteBase);
    EXPECT_EQ(a.roomCol, s.roomCol);
    EXPECT_EQ(a.roomRow, s.roomRow);
    EXPECT_EQ(a.x, s.x);
    EXPECT_EQ(a.y, s.y);
    EXPECT_EQ(a.speechColor, s.speechColor);
    EXPECT_EQ(a.speech, s.speech);
    EXPECT_EQ(a.script, s.script);
  }
  // The second actor carries the built-in script, checked against the script's own constant as
  // well as the table's entry.
  EXPECT_EQ(w.actors[1].script, actors::builtinScript);
  ASSERT_EQ(w.channels.size(), 1u);
  EXPECT_EQ(w.channels[0], Bytes(music::builtinSong.begin(), music::builtinSong.end()));

  const Bytes file = encodeWorldFile(w);
  EXPECT_EQ(parseWorldFile(file), w);
  // Writing what was read must give the same bytes again, so a file does not change by being
  // loaded and saved.
  EXPECT_EQ(encodeWorldFile(parseWorldFile(file)), file);
}

}  // namespace
}  // namespace driver
