// End to end: the music of a headless run as WAV, OPL log and VGM, the same on every run, as
// its frames are.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "e2e/process.h"
#include "support/sound.h"
#include "support/test_level.h"

namespace {

constexpr uint64_t tickClocks = 11931;
constexpr uint64_t pitClockHz = 1193182;

uint64_t sampleAt(uint64_t clocks, uint64_t rateHz) {
  return (clocks * rateHz + pitClockHz - 1) / pitClockHz;  // small enough not to overflow here
}

std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An OPL2 note's frequency: F-number and block, times the operator's multiplier.
double oplHz(int fnumber, int block, double multiplier) {
  return fnumber * 49716.0 / (1 << (20 - block)) * multiplier;
}

class HeadlessSound : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(e2e::runCommand(std::string(TEST_LEVEL_EXE) + " " + dir.path().string()).exitCode, 0);
  }
  e2e::Result run(const std::string& name) {
    return e2e::runCommand("cd " + dir.path().string() + " && " + TARNBEL_EXE +
                           " --headless --frames 400 --wav " + name + ".wav --opl-log " + name +
                           ".log --vgm " + name + ".vgm --screenshot 400:" + name + ".png");
  }
  testing_support::TempDir dir;
};

TEST_F(HeadlessSound, FourHundredFramesOfMusicInThreeFiles) {
  const e2e::Result r = run("a");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  const uint64_t endClocks = 1600 * tickClocks;  // 400 frames of 4 ticks

  const testing_support::Wav wav = testing_support::readWav((dir.path() / "a.wav").string());
  EXPECT_EQ(wav.channels, 1);
  EXPECT_EQ(wav.rateHz, 49716u);
  EXPECT_EQ(wav.samples.size(), sampleAt(endClocks, 49716));
  EXPECT_NEAR(wav.samples.size() / 49716.0, 16.0, 0.005);
  // The first note, 'a' in block 3 on instrument 'I' from tick 1 to 26: an additive pair whose
  // carrier sounds at the note's frequency and whose modulator at four times it.
  const std::size_t from = sampleAt(3 * tickClocks, 49716);
  const std::size_t to = sampleAt(25 * tickClocks, 49716);
  const std::span<const int16_t> note(wav.samples.data() + from, to - from);
  const double carrier = oplHz(0x16B, 3, 1);
  const double modulator = oplHz(0x16B, 3, 4);
  EXPECT_NEAR(
      testing_support::cents(
          testing_support::peakFrequencyHz(note, 49716, carrier * 0.9, carrier * 1.1), carrier),
      0, 10);
  EXPECT_NEAR(testing_support::cents(
                  testing_support::peakFrequencyHz(note, 49716, modulator * 0.9, modulator * 1.1),
                  modulator),
              0, 10);
  // Silence before the first tick: the chip has only had its modes set.
  for (std::size_t i = 0; i < sampleAt(tickClocks, 49716); ++i) ASSERT_EQ(wav.samples[i], 0) << i;

  // The log: the modes before the first tick, the song's first event on tick 1, the exit's
  // silencing on the last tick that ran, and nothing after it.
  std::istringstream log(slurp(dir.path() / "a.log"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(log, line);) lines.push_back(line);
  ASSERT_GT(lines.size(), 20u);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 5),
            (std::vector<std::string>{"0 08 00", "0 01 20", "0 BD DF", "1 B0 00", "1 20 24"}));
  EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()),
            (std::vector<std::string>{"1600 40 3F", "1600 43 3F", "1600 B0 00"}));

  // The VGM holds the log's writes, each at the 44.1 kHz sample of its tick.
  const testing_support::Vgm vgm = testing_support::readVgm((dir.path() / "a.vgm").string());
  ASSERT_EQ(vgm.writes.size(), lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    unsigned tick = 0, reg = 0, value = 0;
    ASSERT_EQ(std::sscanf(lines[i].c_str(), "%u %x %x", &tick, &reg, &value), 3);
    ASSERT_EQ(vgm.writes[i],
              (testing_support::Vgm::Write{sampleAt(tick * tickClocks, 44100),
                                           static_cast<uint8_t>(reg), static_cast<uint8_t>(value)}))
        << lines[i];
  }
  EXPECT_EQ(vgm.totalSamples, sampleAt(endClocks, 44100));
  EXPECT_EQ(vgm.endSample, vgm.totalSamples);
}

TEST_F(HeadlessSound, TwoRunsWriteTheSameBytes) {
  ASSERT_EQ(run("a").exitCode, 0);
  ASSERT_EQ(run("b").exitCode, 0);
  for (const char* ext : {".wav", ".log", ".vgm", ".png"}) {
    SCOPED_TRACE(ext);
    const std::string a = slurp(dir.path() / (std::string("a") + ext));
    EXPECT_FALSE(a.empty());
    EXPECT_TRUE(a == slurp(dir.path() / (std::string("b") + ext)));
  }
}

TEST_F(HeadlessSound, AnOutputThatCannotBeCreatedIsReported) {
  const e2e::Result missing = e2e::runCommand("cd " + dir.path().string() + " && " + TARNBEL_EXE +
                                              " --headless --frames 2 --wav nowhere/a.wav");
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.output.find("nowhere/a.wav: cannot create the file"), std::string::npos)
      << missing.output;
}

}  // namespace
