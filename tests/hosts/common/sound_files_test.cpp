// The sound files: where each write lands in the WAV and the VGM, what the log says, and
// that a file appears only when complete.
#include "hosts/common/sound_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "hosts/common/opl_timing.h"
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
