// The renderer's emulators play the same writes at the same loudness.
#include "hosts/common/sound/opl_renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace hosts {
namespace {

using Writes = std::vector<std::pair<uint8_t, uint8_t>>;

// A sustained note on `channel`: its two operators at a moderate level, full sustain, `additive`
// sounding both operators rather than one modulating the other.
Writes note(int channel, uint8_t fnumberLow, uint8_t blockAndHigh, bool additive) {
  static const uint8_t firstOperator[9] = {0x00, 0x01, 0x02, 0x08, 0x09, 0x0A, 0x10, 0x11, 0x12};
  const uint8_t m = firstOperator[channel], c = static_cast<uint8_t>(m + 3);
  const auto ch = static_cast<uint8_t>(channel);
  return {{static_cast<uint8_t>(0x20 + m), 0x21},
          {static_cast<uint8_t>(0x20 + c), 0x21},
          {static_cast<uint8_t>(0x40 + m), 0x18},
          {static_cast<uint8_t>(0x40 + c), 0x08},
          {static_cast<uint8_t>(0x60 + m), 0xF4},
          {static_cast<uint8_t>(0x60 + c), 0xF4},
          {static_cast<uint8_t>(0x80 + m), 0x05},
          {static_cast<uint8_t>(0x80 + c), 0x05},
          {static_cast<uint8_t>(0xC0 + ch), static_cast<uint8_t>(additive ? 0x01 : 0x06)},
          {static_cast<uint8_t>(0xA0 + ch), fnumberLow},
          {static_cast<uint8_t>(0xB0 + ch), static_cast<uint8_t>(0x20 | blockAndHigh)}};
}

// The second half of the first second after `writes` on `emulator`, asked for `rateHz`.
struct Heard {
  uint32_t rateHz;  // what the renderer says it made
  std::vector<int16_t> samples;
};
// With `alongside`, another renderer of the same emulator is made at the chip's rate after
// this one and before its writes, as the game makes a WAV's beside the sound device's.
Heard hear(const std::string& emulator, const Writes& writes, uint32_t rateHz = oplChipRateHz,
           bool alongside = false) {
  const std::unique_ptr<OplRenderer> renderer = makeOplRenderer(emulator, rateHz);
  const std::unique_ptr<OplRenderer> other =
      alongside && emulator != "ken" ? makeOplRenderer(emulator) : nullptr;
  renderer->write(0x01, 0x20);
  for (const auto& [reg, value] : writes) renderer->write(reg, value);
  const std::size_t rate = renderer->sampleRateHz();
  std::vector<int16_t> samples(rate);
  renderer->render(samples.data(), samples.size());
  return {renderer->sampleRateHz(),
          {samples.begin() + static_cast<std::ptrdiff_t>(rate / 2), samples.end()}};
}

// The loudness, in dB of full scale.
double levelDb(const Heard& h) {
  double sum = 0;
  for (const int16_t s : h.samples) sum += double(s) * s;
  return 10 * std::log10(sum / double(h.samples.size()) / (32768.0 * 32768.0));
}
double levelDb(const std::string& emulator, const Writes& writes) {
  return levelDb(hear(emulator, writes));
}

// The pitch of a plain tone, in Hz, from its rising zero crossings.
double pitchHz(const Heard& h) {
  int first = -1, last = -1, crossings = 0;
  for (std::size_t i = 1; i < h.samples.size(); ++i) {
    if (h.samples[i - 1] < 0 && h.samples[i] >= 0) {
      if (first < 0) first = static_cast<int>(i);
      last = static_cast<int>(i);
      ++crossings;
    }
  }
  if (crossings < 2) return 0;
  return (crossings - 1) * double(h.rateHz) / (last - first);
}

// The level is the emulator's output scale where the note is two plain sines added, and the
// scale with its modulation where one operator modulates the other: Ken's emulator, which
// drops most of the game's notes on 64-bit Linux, also modulates more weakly or strongly than the
// others, so only its scale is held to theirs.
TEST(OplRenderer, EveryEmulatorPlaysAtTheDefaultsLevel) {
  Writes chord;
  for (const Writes& n :
       {note(0, 0x98, 0x11, false), note(1, 0x41, 0x12, true), note(5, 0x8F, 0x0E, false)})
    chord.insert(chord.end(), n.begin(), n.end());
  struct Case {
    const char* what;
    Writes writes;
    bool ken;  // held for Ken's emulator too
  };
  const Case cases[] = {
      {"one note of two operators added", note(4, 0x41, 0x12, true), true},
      {"a low note of two operators added", note(8, 0x6B, 0x09, true), true},
      {"one modulated note", note(0, 0x98, 0x11, false), false},
      {"a chord on three channels", chord, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const double reference = levelDb(defaultOplEmulator, c.writes);
    ASSERT_GT(reference, -40.0) << "the default emulator sounds the notes";
    for (const OplEmulator& e : oplEmulators()) {
      const std::string name = e.name;
      if (name == defaultOplEmulator || name == "none" || (name == "ken" && !c.ken)) continue;
      SCOPED_TRACE(name);
      // Within 1.5 dB: the emulators differ in their tables, not in their loudness.
      EXPECT_NEAR(levelDb(name, c.writes), reference, 1.5);
    }
  }
  EXPECT_EQ(levelDb("none", note(0, 0x98, 0x11, false)), -INFINITY);
}

// A renderer asked for a sound device's rate makes it where its emulator synthesises at any
// rate, so that the device needs no resampler, and says so: the note keeps its pitch and its
// level, with another renderer of the same emulator at the chip's rate beside it (Ken's
// emulator allows only one). The others stay at the chip's rate.
TEST(OplRenderer, RendersAtTheRateAskedWhereTheEmulatorCan) {
  const Writes tone = note(4, 0x41, 0x12, true);  // two sines added, about 437.7 Hz
  for (const uint32_t rate : {48000u, 44100u}) {
    for (const OplEmulator& e : oplEmulators()) {
      const std::string name = e.name;
      SCOPED_TRACE(name + " at " + std::to_string(rate));
      const Heard h = hear(name, tone, rate, true);
      const bool anyRate = name == "mame" || name == "satoh" || name == "none";
      EXPECT_EQ(h.rateHz, anyRate ? rate : oplChipRateHz);
      EXPECT_EQ(h.samples.size(), h.rateHz - h.rateHz / 2);
      if (name == "none") continue;
      const Heard atChipRate = hear(name, tone);
      // A rate made but not told (or told but not made) is 3.5 % or more off in pitch.
      EXPECT_NEAR(pitchHz(h), 437.7, 2.0);
      EXPECT_NEAR(pitchHz(atChipRate), 437.7, 2.0);
      EXPECT_NEAR(levelDb(h), levelDb(atChipRate), 0.5);
    }
  }
}

// Two renderers of one emulator at work in turn on the main flow, block by block, as the
// game's WAV and the sound device's chip are rendered as a frame ends: each sounds as it would
// alone (some of the library's emulators keep a chip's state in globals, and mix up their
// chips unless the renderer keeps them apart).
TEST(OplRenderer, TwoRenderersInTurnEachSoundAsAlone) {
  const Writes tone = note(4, 0x41, 0x12, false);
  auto start = [&](OplRenderer& r) {
    r.write(0x01, 0x20);
    for (const auto& [reg, value] : tone) r.write(reg, value);
  };
  // One block and a write to another channel's pitch, now and then.
  auto step = [](OplRenderer& r, int i, std::vector<int16_t>& all) {
    std::vector<int16_t> block(256);
    r.render(block.data(), block.size());
    all.insert(all.end(), block.begin(), block.end());
    r.write(0xA4, static_cast<uint8_t>(i));
  };
  constexpr int blocks = 2000;
  for (const OplEmulator& e : oplEmulators()) {
    const std::string name = e.name;
    if (name == "none" || name == "ken") continue;  // Ken's: one renderer at a time
    SCOPED_TRACE(name);
    std::vector<int16_t> alone, heard, device;
    {
      const std::unique_ptr<OplRenderer> only = makeOplRenderer(name);
      start(*only);
      for (int i = 0; i < blocks; ++i) step(*only, i, alone);
    }
    const std::unique_ptr<OplRenderer> wav = makeOplRenderer(name);
    const std::unique_ptr<OplRenderer> other = makeOplRenderer(name, 48000);
    start(*wav);
    start(*other);
    for (int i = 0; i < blocks; ++i) {
      step(*wav, i, heard);
      step(*other, blocks - i, device);
    }
    EXPECT_TRUE(heard == alone);
  }
}

}  // namespace
}  // namespace hosts
