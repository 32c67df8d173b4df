// The song notation: every field and its limits, the faults at their places, the sequencer's
// view of a stream, and the built-in tune through text and back to the byte.
#include "authoring/song_text.h"
#include "authoring/song_check.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "music/music.h"
#include "support/case_name.h"

namespace {

using authoring::checkSongStreams;
using authoring::parseSongText;
using authoring::SongDiagnostic;
using authoring::writeSongText;
using Bytes = std::vector<uint8_t>;

std::string song(const std::string& body) {
  return "tarnbel-song 1\nchannel 0\n" + body + "\n";
}

std::string faults(const authoring::SongParse& p) {
  std::string s;
  for (const SongDiagnostic& d : p.diagnostics) s += d.text("s") + "\n";
  return s;
}

// Each case of a table is named by its song's body.
template <typename Case>
std::string bodyName(const ::testing::TestParamInfo<Case>& info) {
  return testing_support::caseName(info.param.body);
}

TEST(SongText, BuiltinSongRoundTripsToTheByte) {
  const Bytes builtin(music::builtinSong.begin(), music::builtinSong.end());
  const std::string text = writeSongText({builtin});
  const authoring::SongParse back = parseSongText(text);
  ASSERT_TRUE(back.ok()) << faults(back);
  ASSERT_EQ(back.song.channels.size(), 1u);
  EXPECT_EQ(back.song.channels[0], builtin);
  // The built-in tune reads as the events it is made of, its loop a label.
  EXPECT_NE(text.find("  I o3 v63 a 25\nloop:\n  f 30\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  jump loop\n  end\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  rest 45\n"), std::string::npos) << text;
  EXPECT_TRUE(back.diagnostics.empty()) << faults(back);
}

// Each field's token and the bytes it stands for, at its limits.
struct Encoding {
  const char* body;
  Bytes bytes;
};

class SongFields : public ::testing::TestWithParam<Encoding> {};

TEST_P(SongFields, EncodeAndWriteBack) {
  const Encoding& c = GetParam();
  const authoring::SongParse p = parseSongText(song(c.body));
  ASSERT_TRUE(p.ok()) << faults(p);
  ASSERT_EQ(p.song.channels.size(), 1u);
  EXPECT_EQ(p.song.channels[0], c.bytes);
  // And the writer gives text that reads back the same.
  const authoring::SongParse again = parseSongText(writeSongText(p.song.channels));
  ASSERT_TRUE(again.ok()) << faults(again);
  EXPECT_EQ(again.song.channels[0], c.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SongFields,
    ::testing::Values(
        Encoding{"end", {0x00}}, Encoding{"A o0 v8 a 1 end", {'A', 0x00, 0x08, 'a', 1, 0}},
        Encoding{"N o7 v63 l 254 end", {'N', 0x07, 0x3F, 'l', 0xFE, 0}},
        Encoding{"o3 v0 c 0 end", {0x03, 0x00, 'c', 0x00, 0}},  // volume 0 after an octave
        Encoding{"o3 v7 c 2 end", {0x03, 0x07, 'c', 0x02, 0}},  // the last volume below 8
        Encoding{"o1 a 255 end", {0x01, 'a', 0xFF, 0x00, 0}},   // the extended form's first
        Encoding{"o1 a 510 end", {0x01, 'a', 0xFF, 0xFF, 0}},   // and its last
        Encoding{"o1 rest 9 end", {0x01, 0x7A, 9, 0}},
        Encoding{"o1 rest=109 9 end", {0x01, 0x6D, 9, 0}},
        Encoding{"o1 rest=255 9 end", {0x01, 0xFF, 9, 0}},
        Encoding{"o2 v20 b 5 top: d 6 jump top", {0x02, 0x14, 'b', 5, 'd', 6, 0x5C, 4}},
        // A jump into an event: the sequencer reads on from the volume there.
        Encoding{"A o2 v20 b 5 jump 2", {'A', 0x02, 0x14, 'b', 5, 0x5C, 2}}),
    bodyName<Encoding>);

// A fault's place (line and column of the token, the body starting on line 3) and words of
// its message and fix.
struct Fault {
  const char* body;
  int line, column;
  const char* message;  // a part of the message
  const char* fix;      // a part of the fix
};

class SongFaults : public ::testing::TestWithParam<Fault> {};

TEST_P(SongFaults, TellsWhereAndWhatToDo) {
  const Fault& c = GetParam();
  const authoring::SongParse p = parseSongText(song(c.body));
  ASSERT_FALSE(p.ok()) << c.body;
  const auto f = std::find_if(p.diagnostics.begin(), p.diagnostics.end(),
                              [](const SongDiagnostic& d) { return !d.warning; });
  EXPECT_EQ(f->place.line, c.line) << faults(p);
  EXPECT_EQ(f->place.column, c.column) << faults(p);
  EXPECT_NE(f->message.find(c.message), std::string::npos) << faults(p);
  EXPECT_NE(f->fix.find(c.fix), std::string::npos) << faults(p);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SongFaults,
    ::testing::Values(
        Fault{"O o3 v63 a 5 end", 3, 1, "instrument O does not exist", "A to N"},
        Fault{"o8 a 5 end", 3, 1, "octave 8 is out of range", "o0 to o7"},
        Fault{"o3 v64 a 5 end", 3, 4, "volume 64 is out of range", "v63"},
        Fault{"v5 a 5 end", 3, 1, "read as octave 5", "o3 v5"},
        Fault{"o3 a 511 end", 3, 6, "duration 511 is out of range", "0 to 510"},
        Fault{"o3 rest=108 5 end", 3, 4, "a rest's byte is 109 to 255", "rest=N"},
        Fault{"o3 a\n end", 3, 4, "has no duration", "ticks"},
        Fault{"o3 v40 end", 3, 1, "no note or rest", "note"},
        Fault{"o3 25 end", 3, 4, "duration 25 with no note", "before its duration"},
        Fault{"o3 I a 5 end", 3, 4, "instrument I comes too late", "first field"},
        Fault{"v40 o3 a 5 end", 3, 5, "octave o3 comes too late", "instrument, octave, volume"},
        Fault{"o3 a 5 jump nowhere", 3, 13, "no label nowhere", "nowhere:"},
        Fault{"o3 a 5 jump 256", 3, 13, "out of range", "0 to 255"},
        Fault{"o3 a 5 jump 40", 3, 8, "jump outside its channel", "label"},
        Fault{"o3 a 5", 3, 6, "reads past its end", "end the channel"},
        Fault{"o3 a 5 end\nchannel 1\nloop: o3 b 5 end\nchannel 2\no3 c 5 jump loop", 7, 13,
              "jump outside its channel: label loop is in channel 1", "own channel"},
        Fault{"o3 a 5 end\nchannel 2\no3 c 5 end", 4, 9, "channel 2 where channel 1", "in order"},
        Fault{"o3 x 5 end", 3, 4, "unknown token \"x\"", "notes a to l"},
        Fault{"end\nchannel 1\n", 4, 1, "channel 1 has no events", "end"},
        Fault{"o3 a 5 9x: end", 3, 8, "\"9x\" is not a label name", "with a letter"},
        Fault{"a: o3 a 5 a: end", 3, 11, "label a again", "own name"},
        Fault{"o3 loop: a 5 end", 3, 4, "label loop inside an event", "before the event"},
        Fault{"o3 a end 5", 3, 4, "has no duration", "ticks"},
        // A jump lands on an end: the sequencer reads it as octave 0 and runs on.
        Fault{"o3 a 5 jump stop stop: end", 3, 24, "reads past its end", "end the channel"},
        // A jump lands on another jump: 0x5C is no note.
        Fault{"o3 a 5 j: jump j", 3, 11, "byte 0x5C stands where the note", "note or rest"}),
    bodyName<Fault>);

TEST(SongText, MissingHeaderIsTold) {
  const authoring::SongParse p = parseSongText("channel 0\no3 a 5 end\n");
  ASSERT_FALSE(p.ok());
  EXPECT_EQ(p.diagnostics[0].place.line, 1);
  EXPECT_NE(p.diagnostics[0].fix.find("tarnbel-song 1"), std::string::npos);
}

TEST(SongText, CommentsAndLayoutAreFree) {
  const authoring::SongParse p = parseSongText(
      "# a tune\ntarnbel-song 1 # the header\n\nchannel 0 # lead\n  o3#x\n a\t5 end\n");
  ASSERT_TRUE(p.ok()) << faults(p);
  EXPECT_EQ(p.song.channels[0], (Bytes{0x03, 'a', 5, 0}));
  // Each byte knows its token.
  EXPECT_EQ(p.song.places[0][1].line, 6);
  EXPECT_EQ(p.song.places[0][1].column, 2);
}

TEST(SongText, SilentSongHasNoChannels) {
  const authoring::SongParse p = parseSongText("tarnbel-song 1\n");
  ASSERT_TRUE(p.ok()) << faults(p);
  EXPECT_TRUE(p.song.channels.empty());
}

TEST(SongText, TenthChannelIsRefused) {
  std::string text = "tarnbel-song 1\n";
  for (int c = 0; c < 10; ++c) text += "channel " + std::to_string(c) + "\nend\n";
  const authoring::SongParse p = parseSongText(text);
  ASSERT_FALSE(p.ok());
  EXPECT_NE(faults(p).find("s:20:1: a tenth channel"), std::string::npos) << faults(p);
}

TEST(SongText, LabelBeyondAJumpsReach) {
  std::string body = "o3 a 5\n";
  for (int i = 0; i < 130; ++i) body += "b 5\n";  // 2 + 260 bytes
  body += "far: c 5 jump far";
  const authoring::SongParse p = parseSongText(song(body));
  ASSERT_FALSE(p.ok());
  EXPECT_NE(faults(p).find("label far is at byte 263"), std::string::npos) << faults(p);
}

// Warnings: the song plays, but not as its writer meant.
struct Warning {
  const char* body;
  int line, column;
  const char* message;
};

class SongWarnings : public ::testing::TestWithParam<Warning> {};

TEST_P(SongWarnings, PlaysButIsTold) {
  const Warning& c = GetParam();
  const authoring::SongParse p = parseSongText(song(c.body));
  ASSERT_TRUE(p.ok()) << faults(p);
  ASSERT_EQ(p.diagnostics.size(), 1u) << faults(p);
  EXPECT_TRUE(p.diagnostics[0].warning);
  EXPECT_EQ(p.diagnostics[0].place.line, c.line);
  EXPECT_EQ(p.diagnostics[0].place.column, c.column);
  EXPECT_NE(p.diagnostics[0].message.find(c.message), std::string::npos) << faults(p);
}

INSTANTIATE_TEST_SUITE_P(Table, SongWarnings,
                         ::testing::Values(Warning{"I v63 a 5 end", 3, 7, "before any octave"},
                                           Warning{"I o3 v63 a 5 rest 5 b 5 end", 3, 21,
                                                   "follows a rest with no volume since, so it "
                                                   "stays silent"},
                                           Warning{"o3 v63 a 5 end", 3, 8, "before any instrument"},
                                           Warning{"I o3 v63 a 5 C b 5 end", 3, 14,
                                                   "instrument changes with no volume"}),
                         bodyName<Warning>);

TEST(SongStreams, BytesWithoutPlacesNameChannelAndByte) {
  // As unpack and check see a world file: no text, so the place is channel and byte.
  const std::vector<SongDiagnostic> d =
      checkSongStreams({{{'A', 0x03, 0x30, 'a', 5, 0x5C, 9}}, {}});
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].place.line, 0);
  EXPECT_EQ(d[0].text("WORLD.DAT"),
            "WORLD.DAT: channel 0, byte 5: jump outside its channel: to byte 9 of channel 0, which "
            "has 7 bytes; fix: jump to a label of the same channel");
  EXPECT_TRUE(checkSongStreams({{Bytes(music::builtinSong.begin(), music::builtinSong.end())}, {}})
                  .empty());
}

TEST(SongText, WriterRefusesWhatTextCannotHold) {
  for (const Bytes& broken : {Bytes{0x5C}, Bytes{'P', 3, 'a', 5}, Bytes{3, 0x41 + 0x20 - 1, 5},
                              Bytes{3, 'a'}, Bytes{3, 'a', 0xFF}}) {
    SCOPED_TRACE(testing::PrintToString(broken));
    EXPECT_THROW(writeSongText({broken}), std::invalid_argument);
  }
}

// How long a song plays before it repeats or falls silent, as the sequencer times it.
TEST(SongLength, OnePassOfTheLongestChannel) {
  struct Case {
    const char* what;
    std::string text;
    uint64_t ticks;
    bool repeats;
  };
  const Case cases[] = {
      {"two notes and an end", song("I o3 v63 a 25 f 30 end"), 55, false},
      {"a duration of 0 plays as 1", song("I o3 v63 a 0 f 0 end"), 2, false},
      {"a duration of two bytes", song("I o3 v63 a 300 end"), 300, false},
      {"an intro, then a loop", song("I o3 v63 a 25 loop: f 30 g 45 jump loop"), 100, true},
      {"a loop back to the start", song("top: I o3 v63 a 20 jump top"), 20, true},
      {"the longest channel",
       "tarnbel-song 1\nchannel 0\n I o3 v63 a 10 end\nchannel 1\n I o3 v63 a 400 end\n", 400,
       false},
      {"one channel ends, another loops",
       "tarnbel-song 1\nchannel 0\n I o3 v63 a 90 end\nchannel 1\n top: I o3 v63 a 10 jump top\n",
       90, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const authoring::SongParse p = parseSongText(c.text);
    ASSERT_TRUE(p.ok()) << faults(p);
    const authoring::SongLength length = authoring::songLength(p.song.channels);
    EXPECT_EQ(length.ticks, c.ticks);
    EXPECT_EQ(length.repeats, c.repeats);
  }
  // The built-in tune, and a tick of 11931 / 1193182 s: 100 ticks are 0.99993 s.
  const Bytes builtin(music::builtinSong.begin(), music::builtinSong.end());
  EXPECT_EQ(authoring::songSizeText({builtin}), "82 bytes, 8.2 s, then it repeats");
  EXPECT_EQ(authoring::songSizeText(parseSongText(song("I o3 v63 a 100 end")).song.channels),
            "6 bytes, 1.0 s, then it falls silent");
  // A stream cut short is measured as far as it reads.
  EXPECT_EQ(authoring::songLength({{'I', 3, 63, 'a', 40, 'f'}}).ticks, 40u);
}

}  // namespace
