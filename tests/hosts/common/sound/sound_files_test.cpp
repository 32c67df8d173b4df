// The sound files: where each write lands in the WAV and the VGM, what the log says, and
// that a file appears only when complete.
#include "hosts/common/sound/sound_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "hosts/common/time/machine_time.h"
#include "support/sound.h"
#include "support/test_level.h"

namespace hosts {
namespace {

// Each sample is the value last written, so a write's sample shows in the file.
class HoldRenderer : public OplRenderer {
 public:
  uint32_t sampleRateHz() const override { return oplChipRateHz; }
  void write(uint8_t /*reg*/, uint8_t value) override { value_ = value; }
  void render(int16_t* samples, std::size_t count) override {
    for (std::size_t i = 0; i < count; ++i) samples[i] = value_;
  }

 private:
  int16_t value_ = 0;
};

std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

constexpr uint64_t tickClocks = 11931;

// Writes before the first tick, two in one tick, and one after a gap longer than a VGM wait.
const platform::OplWrite writes[] = {
    {0, 0x01, 0x20, 0},
    {1 * tickClocks, 0xA0, 0x6B, 1},
    {1 * tickClocks, 0xB0, 0x2D, 1},
    {26 * tickClocks, 0xB0, 0x0D, 26},
    {300 * tickClocks, 0xB0, 0x2E, 300},
};
constexpr uint64_t endClocks = 400 * tickClocks;

class SoundFiles : public ::testing::Test {
 protected:
  testing_support::TempDir dir;
};

TEST_F(SoundFiles, WavIsMonoPcmAtTheChipRateWithEachWriteOnItsSample) {
  const std::string path = (dir.path() / "a.wav").string();
  WavWriter wav(path, std::make_unique<HoldRenderer>());
  for (const platform::OplWrite& w : writes) wav.write(w);
  EXPECT_FALSE(std::filesystem::exists(path));  // only when complete
  wav.finish(endClocks);
  const testing_support::Wav read = testing_support::readWav(path);
  EXPECT_EQ(read.channels, 1);
  EXPECT_EQ(read.rateHz, oplChipRateHz);
  ASSERT_EQ(read.samples.size(), sampleAt(endClocks, oplChipRateHz));
  for (const platform::OplWrite& w : writes) {
    if (w.reg == 0xA0 || w.reg == 0x01) continue;  // overwritten in the same sample
    const uint64_t at = sampleAt(w.clocks, oplChipRateHz);
    EXPECT_EQ(read.samples[at], w.value) << "tick " << w.tick;
    if (at > 0) {
      EXPECT_NE(read.samples[at - 1], w.value) << "tick " << w.tick;
    }
  }
}

TEST_F(SoundFiles, OplLogHasOneLineAWrite) {
  const std::string path = (dir.path() / "a.log").string();
  OplLogWriter log(path);
  for (const platform::OplWrite& w : writes) log.write(w);
  log.finish();
  EXPECT_EQ(slurp(path), "0 01 20\n1 A0 6B\n1 B0 2D\n26 B0 0D\n300 B0 2E\n");
}

TEST_F(SoundFiles, VgmHoldsTheWritesAtTheirExactSamplesAndATag) {
  const std::string path = (dir.path() / "a.vgm").string();
  VgmWriter vgm(path);
  for (const platform::OplWrite& w : writes) vgm.write(w);
  vgm.finish(endClocks);
  const testing_support::Vgm read = testing_support::readVgm(path);
  EXPECT_EQ(read.version, 0x151u);
  EXPECT_EQ(read.ym3812ClockHz, 3579545u);
  std::vector<testing_support::Vgm::Write> expected;
  for (const platform::OplWrite& w : writes)
    expected.push_back({sampleAt(w.clocks, 44100), w.reg, w.value});
  EXPECT_EQ(read.writes, expected);
  EXPECT_EQ(read.endSample, sampleAt(endClocks, 44100));
  EXPECT_EQ(read.totalSamples, read.endSample);
  ASSERT_GE(read.gd3.size(), 11u);
  EXPECT_EQ(read.gd3[2], "Tarnbel");  // the game's name
}

// The wait commands between two writes `gap` samples apart: the one-byte waits of a 60th and
// a 50th of a second where the gap is exactly theirs, short waits up to 16 samples, and
// 16-bit waits in pieces of at most 65535.
TEST_F(SoundFiles, VgmWaitsTakeTheShortestCommandForEachGap) {
  struct Case {
    uint64_t gap;
    std::vector<uint8_t> waits;
  };
  const Case cases[] = {
      {1, {0x70}},
      {16, {0x7F}},
      {17, {0x61, 0x11, 0x00}},
      {734, {0x61, 0xDE, 0x02}},
      {735, {0x62}},
      {736, {0x61, 0xE0, 0x02}},
      {882, {0x63}},
      {65535, {0x61, 0xFF, 0xFF}},
      {65536, {0x61, 0xFF, 0xFF, 0x70}},
      {65535 + 735, {0x61, 0xFF, 0xFF, 0x62}},
  };
  // The first machine time whose sample at 44100 Hz is `sample`.
  const auto clocksOf = [](uint64_t sample) {
    return sample * platform::Pit::inputClockHz / VgmWriter::vgmRateHz;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gap);
    const std::string path = (dir.path() / "gap.vgm").string();
    VgmWriter vgm(path);
    vgm.write({0, 0xB0, 0x2D, 0});
    vgm.write({clocksOf(c.gap), 0xB0, 0x0D, 0});
    vgm.finish(clocksOf(c.gap));
    const std::string bytes = slurp(path);
    ASSERT_GT(bytes.size(), 0x38u);
    const std::size_t data =
        0x34 + (static_cast<uint8_t>(bytes[0x34]) | static_cast<uint8_t>(bytes[0x35]) << 8);
    std::vector<uint8_t> expected = {0x5A, 0xB0, 0x2D};
    expected.insert(expected.end(), c.waits.begin(), c.waits.end());
    expected.insert(expected.end(), {0x5A, 0xB0, 0x0D, 0x66});
    ASSERT_GE(bytes.size(), data + expected.size());
    EXPECT_EQ(
        std::vector<uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(data),
                             bytes.begin() + static_cast<std::ptrdiff_t>(data + expected.size())),
        expected);
    EXPECT_EQ(testing_support::readVgm(path).writes[1].sample, c.gap);
  }
}

TEST_F(SoundFiles, AFailedOrUnfinishedFileLeavesWhatWasThere) {
  const std::filesystem::path path = dir.path() / "a.log";
  std::ofstream(path) << "the old log\n";
  {
    OplLogWriter log(path.string());
    log.write(writes[0]);
  }  // never finished
  EXPECT_EQ(slurp(path), "the old log\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
  using files::OutputError;
  EXPECT_THROW(OplLogWriter((dir.path() / "no such folder" / "a.log").string()), OutputError);
  // Neither a folder nor a device is replaced, and neither is written in place.
  EXPECT_THROW(OplLogWriter(dir.path().string()), OutputError);
  EXPECT_THROW(OplLogWriter("/dev/full"), OutputError);
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
}

}  // namespace
}  // namespace hosts
