// The music module on a machine whose synthesiser keeps every register write.
#include "music/music.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "core/fatal_sites.h"
#include "hosts/headless/headless_host.h"
#include "platform/machine.h"

namespace music {
namespace {

using Writes = std::vector<std::pair<int, int>>;  // register, value

class Chip : public hosts::HeadlessHost {
 public:
  void oplWrite(const platform::OplWrite& w) override { writes.push_back({w.reg, w.value}); }
  Writes writes;
};

// loadInstrument(0, 'I'): its timbre, modulator then carrier, then feedback and connection.
const Writes instrumentI = {{0x20, 0x24}, {0x60, 0x8F}, {0x80, 0x0F}, {0xE0, 0x01}, {0x23, 0x21},
                            {0x63, 0xF7}, {0x83, 0x09}, {0xE3, 0x01}, {0xC0, 0x07}};

Writes concat(std::initializer_list<Writes> parts) {
  Writes all;
  for (const Writes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// What silenceMusic writes for channel `ch`: its modulator's level byte `mod`, its carrier's
// `car`, then the key-off.
Writes silenced(int ch, int mod, int car) {
  const int op = operatorOffsets[static_cast<std::size_t>(ch)];
  return {{0x40 + op, mod}, {0x43 + op, car}, {0xB0 + ch, 0x00}};
}

class MusicTest : public ::testing::Test {
 protected:
  Writes take() {
    Writes w = std::move(chip.writes);
    chip.writes.clear();
    return w;
  }
  // Channel 0 plays `stream`; the mode writes of initMusic are taken away.
  void play(std::span<const uint8_t> stream) {
    music.musicChannelCount = 1;
    music.channelStream[0] = stream;
    music.initMusic();
    take();
  }
  // Ticks until `tick` (counted from 1), returning the ticks that wrote anything.
  std::vector<int> ticksWithWrites(int lastTick) {
    std::vector<int> ticks;
    for (int t = 1; t <= lastTick; ++t) {
      music.musicTick();
      if (!take().empty()) ticks.push_back(t);
    }
    return ticks;
  }

  Chip chip;
  std::ostringstream out;
  platform::Machine machine{chip, {.standardOutput = &out}};
  Music music{machine};
};

TEST_F(MusicTest, OneRegisterWriteIsTwoPortWritesAnd42Reads) {
  std::vector<std::string> trace;
  machine.setTrace(&trace, true);
  music.oplWrite(0xB0, 0x2D);
  std::vector<std::string> expected = {"out 388 B0"};
  expected.insert(expected.end(), 6, "in 388 06");
  expected.push_back("out 389 2D");
  expected.insert(expected.end(), 36, "in 389 FF");
  EXPECT_EQ(trace, expected);
  EXPECT_EQ(take(), (Writes{{0xB0, 0x2D}}));
}

TEST_F(MusicTest, LoadInstrumentWritesTheTimbreButNotTheLevels) {
  struct Case {
    uint8_t channel;
    char letter;
    Writes writes;
    uint8_t additive;
  };
  const Case cases[] = {
      {0, 'I', instrumentI, 1},
      {4,
       'G',
       {{0x29, 0x12},
        {0x69, 0xF0},
        {0x89, 0x05},
        {0xE9, 0x00},
        {0x2C, 0x11},
        {0x6C, 0xF0},
        {0x8C, 0x03},
        {0xEC, 0x00},
        {0xC4, 0x0A}},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.letter);
    music.loadInstrument(c.channel, static_cast<uint8_t>(c.letter));
    EXPECT_EQ(take(), c.writes);
    EXPECT_EQ(music.channelAdditive[c.channel], c.additive);
  }
}

TEST_F(MusicTest, SetChannelLevelChangesAModulatorOnlyWhenAdditive) {
  struct Case {
    char letter;
    uint8_t channel, level;
    Writes writes;
  };
  const Case cases[] = {
      {'C', 0, 10, {{0x40, 0x4F}, {0x43, 0x0A}}},  // FM: the modulator keeps 0x4F
      {'B', 3, 5, {{0x48, 0xDB}, {0x4B, 0xC5}}},   // the carrier's key-scale bits survive
      {'F', 8, 5, {{0x52, 0x05}, {0x55, 0x05}}},   // additive: both operators
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.letter);
    music.loadInstrument(c.channel, static_cast<uint8_t>(c.letter));
    take();
    music.setChannelLevel(c.channel, c.level);
    EXPECT_EQ(take(), c.writes);
  }
}

TEST_F(MusicTest, InitMusicSetsTheModesAndEnablesOnlyWithChannels) {
  const Writes modes = {{0x08, 0x00}, {0x01, 0x20}, {0xBD, 0xDF}};
  music.channelKeyBlock[0] = 0x2C;
  music.channelPosition[8] = 7;
  music.channelWait[8] = 3;
  music.initMusic();
  EXPECT_EQ(take(), modes);
  EXPECT_EQ(music.musicEnabled, 0);
  EXPECT_EQ(music.channelPosition[8], 0);
  EXPECT_EQ(music.channelWait[8], 0);
  EXPECT_EQ(music.channelKeyBlock[0], 0x2C);  // not reset
  music.musicTick();
  EXPECT_TRUE(take().empty());
  music.musicChannelCount = 1;
  music.initMusic();
  EXPECT_EQ(take(), modes);
  EXPECT_EQ(music.musicEnabled, 1);
}

TEST_F(MusicTest, SilenceMusicMutesAndKeysOffTheChannelsInUse) {
  struct Case {
    uint8_t count;
    const char* letters;  // the instrument of channels 0, 1, ...
    Writes writes;
  };
  const Case cases[] = {
      {1, "I", silenced(0, 0x3F, 0x3F)},  // additive: both operators
      {1, "C", silenced(0, 0x4F, 0x3F)},  // FM: the modulator keeps its level
      {0, "I", {}},
      // additive, FM with key-scale bits on both operators, additive: each channel its own
      {3, "IBF",
       concat({silenced(0, 0x3F, 0x3F), silenced(1, 0xDB, 0xFF), silenced(2, 0x3F, 0x3F)})},
      {2, "BIF",
       concat({silenced(0, 0xDB, 0xFF), silenced(1, 0x3F, 0x3F)})},  // channel 2 not in use
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int{c.count} << c.letters);
    Music fresh{machine};
    for (uint8_t ch = 0; c.letters[ch] != 0; ++ch)
      fresh.loadInstrument(ch, static_cast<uint8_t>(c.letters[ch]));
    fresh.musicChannelCount = c.count;
    fresh.musicEnabled = 1;
    take();
    fresh.silenceMusic();
    EXPECT_EQ(take(), c.writes);
    EXPECT_EQ(fresh.musicEnabled, 0);
  }
}

TEST_F(MusicTest, BuiltinSongFirstTickSecondEventAndTheLoop) {
  play(builtinSong);
  music.musicTick();
  EXPECT_EQ(take(), concat({{{0xB0, 0x00}},
                            instrumentI,
                            {{0x40, 0x00}, {0x43, 0x00}},     // level 0, both operators: additive
                            {{0xA0, 0x6B}, {0xB0, 0x2D}}}));  // 'a', key on in block 3
  EXPECT_EQ(music.channelWait[0], 24);
  EXPECT_EQ(music.channelPosition[0], 5);
  for (int t = 2; t < 26; ++t) music.musicTick();
  EXPECT_TRUE(take().empty());
  music.musicTick();  // tick 26
  EXPECT_EQ(take(), (Writes{{0xB0, 0x00}, {0xA0, 0xE5}, {0xB0, 0x2D}}));
  for (int t = 27; t < 826; ++t) music.musicTick();
  take();
  music.musicTick();  // tick 826: the jump plays the event at offset 5 in the same tick
  EXPECT_EQ(take(), (Writes{{0xB0, 0x00}, {0xA0, 0xE5}, {0xB0, 0x2D}}));
  EXPECT_EQ(music.channelPosition[0], 7);
  EXPECT_EQ(music.channelWait[0], 29);
}

TEST_F(MusicTest, BuiltinSongEventsStartOnTheirTicksAndTheLoopRepeatsEvery800) {
  // The first pass's event starts, from the song's durations; the second pass is 800 later.
  const std::vector<int> firstPass = {1,   26,  56,  81,  106, 131, 156, 181, 206, 231, 261,
                                      276, 296, 321, 356, 401, 426, 451, 476, 501, 526, 551,
                                      576, 601, 626, 651, 701, 726, 751, 776, 801};
  std::vector<int> expected = firstPass;
  for (int t : firstPass)
    if (t >= 26) expected.push_back(t + 800);
  expected.push_back(1626);
  play(builtinSong);
  EXPECT_EQ(ticksWithWrites(1626), expected);
}

TEST_F(MusicTest, DurationsCountTicksUntilTheNextEvent) {
  struct Case {
    std::vector<uint8_t> duration;
    int ticks;
  };
  const Case cases[] = {{{0x00}, 1},   {{0x01}, 1},         {{0x19}, 25},
                        {{0xFE}, 254}, {{0xFF, 0x00}, 255}, {{0xFF, 0xFF}, 510}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ticks);
    std::vector<uint8_t> stream = {0x03, 0x3F, 'a'};
    stream.insert(stream.end(), c.duration.begin(), c.duration.end());
    stream.insert(stream.end(), {'b', 0x05, 0x00});
    play(stream);
    const std::vector<int> ticks = ticksWithWrites(c.ticks + 1);
    EXPECT_EQ(ticks, (std::vector<int>{1, 1 + c.ticks}));
  }
}

TEST_F(MusicTest, AnEndedChannelKeysOffEverySecondTickAndStays) {
  const uint8_t stream[] = {0x00, 'a', 0x05};
  play(stream);
  for (int t = 1; t <= 6; ++t) {
    music.musicTick();
    const Writes expected = t % 2 == 1 ? Writes{{0xB0, 0x00}} : Writes{};
    EXPECT_EQ(take(), expected) << "tick " << t;
    EXPECT_EQ(music.channelPosition[0], 0);
  }
  EXPECT_EQ(music.musicEnabled, 1);
}

TEST_F(MusicTest, ANoteBeforeAnyOctaveHasNoKeyOnBit) {
  const uint8_t stream[] = {'a', 0x05};
  play(stream);
  music.musicTick();
  EXPECT_EQ(take(), (Writes{{0xB0, 0x00}, {0xA0, 0x6B}, {0xB0, 0x01}}));
}

TEST_F(MusicTest, ARestKeysOffAndDropsToSilence) {
  const uint8_t stream[] = {'I', 0x03, 0x3F, 0x7A, 0x05};
  play(stream);
  music.musicTick();
  const Writes w = take();
  ASSERT_EQ(w.size(), 14u);
  EXPECT_EQ(Writes(w.end() - 4, w.end()),
            (Writes{{0x40, 0x00}, {0x43, 0x00}, {0x40, 0x3F}, {0x43, 0x3F}}));
  EXPECT_EQ(music.channelKeyBlock[0], 0x2C);
}

TEST_F(MusicTest, ABusyOrSilencedModuleWritesNothingAndWaitsNoLess) {
  play(builtinSong);
  music.musicTick();
  take();
  music.musicBusy = 1;
  music.musicTick();
  EXPECT_TRUE(take().empty());
  EXPECT_EQ(music.channelWait[0], 24);
  music.musicBusy = 0;
  music.silenceMusic();
  take();
  for (int t = 0; t < 30; ++t) music.musicTick();
  EXPECT_TRUE(take().empty());
  EXPECT_EQ(music.channelWait[0], 24);
  EXPECT_EQ(music.channelPosition[0], 5);
}

// A stream that breaks the format ends the program with the range error: every write it made
// before the fault, then the exit procedure's silencing and nothing else, and the report.
TEST_F(MusicTest, AStreamThatBreaksTheFormatIsTheRangeError) {
  struct Case {
    const char* what;
    std::vector<uint8_t> stream;
    uint8_t channels;
    Writes writes;
    core::FarPtr site;
  };
  const Writes keyOff = {{0xB0, 0x00}};
  const Writes afterInstrument = concat({keyOff, instrumentI, {{0x40, 0x00}, {0x43, 0x00}}});
  const Writes afterVolume = {{0xB0, 0x00}, {0x40, 0x00}, {0x43, 0x00}};
  const Writes silencedBare = silenced(0, 0x00, 0x3F);  // no instrument loaded: FM, levels 0
  Writes tenChannels;
  for (int ch = 0; ch < 9; ++ch) tenChannels.push_back({0xB0 + ch, 0x00});
  for (int ch = 0; ch < 9; ++ch) {
    const Writes w = silenced(ch, 0x00, 0x3F);
    tenChannels.insert(tenChannels.end(), w.begin(), w.end());
  }
  const Case cases[] = {
      {"instrument after N",
       {'O', 0x03, 0x3F, 'a', 5},
       1,
       concat({keyOff, silencedBare}),
       core::fatalSite::musicInstrument},
      {"instrument Z",
       {'Z', 'a', 5},
       1,
       concat({keyOff, silencedBare}),
       core::fatalSite::musicInstrument},
      {"pitch byte 0x40",
       {'I', 0x03, 0x3F, 0x40, 5},
       1,
       concat({afterInstrument, silenced(0, 0x3F, 0x3F)}),
       core::fatalSite::musicNote},
      {"pitch byte 0x5B", {0x5B, 5}, 1, concat({keyOff, silencedBare}), core::fatalSite::musicNote},
      {"two volumes",
       {0x03, 0x3F, 0x3F, 'a', 5},
       1,
       concat({afterVolume, silencedBare}),
       core::fatalSite::musicNote},
      {"stream ends in an event",
       {0x03, 0x3F},
       1,
       concat({afterVolume, silencedBare}),
       core::fatalSite::musicStream},
      {"jump past the end",
       {0x5C, 0x40, 'a', 5},
       1,
       concat({keyOff, silencedBare}),
       core::fatalSite::musicStream},
      // The target's byte is the event's next field, never another jump: 0x5C there is a
      // pitch byte below 'a'.
      {"jump to a jump",
       {0x5C, 0x02, 0x5C, 'a', 5},
       1,
       concat({keyOff, silencedBare}),
       core::fatalSite::musicNote},
      // The tick reports the tenth channel; the silencing stops at the chip's ninth.
      {"ten channels", {0x00}, 10, tenChannels, core::fatalSite::musicChannel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Chip host;
    std::ostringstream report;
    platform::Machine m{host, {.standardOutput = &report}};
    Music mu{m};
    mu.musicChannelCount = c.channels;
    for (auto& s : mu.channelStream) s = c.stream;
    mu.initMusic();
    host.writes.clear();
    bool exitFinished = false;  // silenceMusic returned, so the exit could restore the machine
    platform::Runtime& runtime = m.runtime();
    runtime.exitSlot = m.defineCode("exit", [&] {
      mu.silenceMusic();
      exitFinished = true;
    });
    const int code = runtime.run([&] { mu.musicTick(); });
    EXPECT_EQ(code, 201);
    EXPECT_TRUE(exitFinished);
    EXPECT_EQ(host.writes, c.writes);
    char expected[40];
    std::snprintf(expected, sizeof expected, "Runtime error 201 at %04X:%04X.\r\n", c.site.segment,
                  c.site.offset);
    EXPECT_EQ(report.str(), expected);
  }
}

// One event on each side of each field's bounds: an octave below 0x08, a volume below 0x40,
// a note to 'l', a rest above it (the instruments' bound 'Z'/0x5B is among the format
// errors). What one tick writes and keeps.
TEST_F(MusicTest, OneEventStreamsAtEachFieldBoundary) {
  struct Case {
    std::vector<uint8_t> stream;
    Writes writes;
    uint8_t keyBlock;
    uint16_t position;
  };
  const Writes note = {{0xA0, 0x6B}, {0xB0, 0x01}};  // 'a' with no key-on bit yet
  const Case cases[] = {
      {{0x07, 'a', 5}, {{0xB0, 0x00}, {0xA0, 0x6B}, {0xB0, 0x3D}}, 0x3C, 3},  // octave 7
      {{0x08, 'a', 5},
       concat({{{0xB0, 0x00}, {0x40, 0x00}, {0x43, 0x37}}, note}),
       0,
       3},  // volume 8
      {{0x3F, 'a', 5}, concat({{{0xB0, 0x00}, {0x40, 0x00}, {0x43, 0x00}}, note}), 0, 3},
      {{0x6C, 5}, {{0xB0, 0x00}, {0xA0, 0xAE}, {0xB0, 0x02}}, 0, 2},  // 'l'
      {{0x6D, 5}, {{0xB0, 0x00}, {0x40, 0x00}, {0x43, 0x3F}}, 0, 2},  // a rest
      // A jump lands on the event's next field: 0x00 there is an octave, not an end.
      {{0x5C, 0x03, 'x', 0x00, 'a', 5}, {{0xB0, 0x00}, {0xA0, 0x6B}, {0xB0, 0x21}}, 0x20, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.stream));
    Music fresh{machine};
    fresh.musicChannelCount = 1;
    fresh.channelStream[0] = c.stream;
    fresh.initMusic();
    take();
    fresh.musicTick();
    EXPECT_EQ(take(), c.writes);
    EXPECT_EQ(fresh.channelKeyBlock[0], c.keyBlock);
    EXPECT_EQ(fresh.channelPosition[0], c.position);
    EXPECT_EQ(fresh.channelWait[0], 4);  // 5, less this tick
  }
}

}  // namespace
}  // namespace music
