// The sound files: where each write lands in the WAV and the VGM, what the log says, and
// that a file appears only when complete.
#include "hosts/common/sound/sound_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "hosts/common/sound/opl_stream.h"
#include "hosts/common/sound/shared_samples.h"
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

// The window's sound as the WAV sees it: a stream over a chip, rendered a frame at a time,
// with everything the device was fed kept.
class SharedStream : public SharedOplSamples {
 public:
  explicit SharedStream(OplRenderer& chip) : stream(chip) {}
  bool sharesOpl(const std::string& emulator) const override {
    return emulator == "nuked" && stream.samplesRendered() == 0 && !stream.shared();
  }
  void shareOpl(OplStream::SampleTap tap) override { stream.share(std::move(tap)); }
  void stopSharingOpl() override { stream.unshare(); }
  void renderOplTo(uint64_t clocks) override {
    const uint64_t due = stream.sampleDue(clocks);
    if (due <= stream.samplesRendered()) return;
    const std::size_t at = fed.size();
    fed.resize(at + static_cast<std::size_t>(due - stream.samplesRendered()));
    stream.fill(fed.data() + at, fed.size() - at);
  }
  OplStream stream;
  std::vector<int16_t> fed;
};

// A WAV that takes the window's chip's samples is the WAV a chip of its own makes of the same
// writes, byte for byte, and it is what the device was fed after the latency's silence: also
// across a stall of the process and a device whose clock runs 3% slow, which the device is
// owed instead of the writes being moved.
TEST_F(SoundFiles, AWavSharingTheWindowsChipIsTheWavOfItsOwnAndWhatTheDeviceWasFed) {
  const std::string ownPath = (dir.path() / "own.wav").string();
  const std::string sharedPath = (dir.path() / "shared.wav").string();
  std::unique_ptr<OplRenderer> chip = makeOplRenderer("nuked");
  SharedStream window(*chip);
  std::unique_ptr<WavWriter> own = makeWavWriter(ownPath, "nuked", nullptr);
  std::unique_ptr<WavWriter> shared = makeWavWriter(sharedPath, "nuked", &window);
  ASSERT_TRUE(window.stream.shared());
  EXPECT_FALSE(window.sharesOpl("nuked")) << "one file at a time";

  // A two-operator note on channel 0, keyed on and off every 300 ms, its pitch changing.
  const platform::OplWrite setUp[] = {{0, 0x20, 0x01, 0}, {0, 0x23, 0x01, 0}, {0, 0x40, 0x10, 0},
                                      {0, 0x43, 0x00, 0}, {0, 0x60, 0xF4, 0}, {0, 0x63, 0xF4, 0},
                                      {0, 0x80, 0x77, 0}, {0, 0x83, 0x77, 0}};
  auto write = [&](const platform::OplWrite& w) {
    window.stream.push(w);  // the host first, then the files, as the session hands them on
    own->write(w);
    shared->write(w);
  };
  for (const platform::OplWrite& w : setUp) write(w);
  constexpr uint32_t ticks = 400;
  int64_t skipped = 0, owed = 0;
  for (uint32_t tick = 1; tick <= ticks; ++tick) {
    const uint64_t now = tick * tickClocks;
    if (tick % 30 == 0) {
      const auto value = static_cast<uint8_t>(0x60 + tick / 30);
      write({now, 0xA0, value, tick});
      write({now, 0xB0, static_cast<uint8_t>(tick % 60 == 0 ? 0x31 : 0x11), tick});
    }
    if (tick == 150) {
      window.stream.skip(pitClockHz / 2);
      skipped = pitClockHz / 2;
    }
    if (tick % 4 != 0) continue;
    // The device 3% slow, the stall's half second played as it stood.
    const double realSeconds = static_cast<double>(now + (tick >= 150 ? skipped : 0)) / pitClockHz;
    const auto played = static_cast<uint64_t>(realSeconds * 0.97 * oplChipRateHz);
    window.stream.keepLatency(now, std::min(played, window.stream.samplesRendered()));
    owed += window.stream.takeOwedClocks();
    window.renderOplTo(now);
  }
  own->finish((ticks + 1) * tickClocks);
  shared->finish((ticks + 1) * tickClocks);
  EXPECT_FALSE(window.stream.shared()) << "the finished file lets the chip go";
  const std::string ownBytes = slurp(ownPath);
  ASSERT_GT(ownBytes.size(), 44u + 2 * oplChipRateHz);
  EXPECT_TRUE(slurp(sharedPath) == ownBytes);

  // The device: the latency's silence, then the file's samples.
  const std::vector<int16_t> wav = testing_support::readWav(sharedPath).samples;
  const uint64_t latency = sampleAt(OplStream::defaultLatencyClocks, oplChipRateHz);
  ASSERT_EQ(window.fed.size(), latency + wav.size());
  EXPECT_TRUE(std::all_of(window.fed.begin(),
                          window.fed.begin() + static_cast<std::ptrdiff_t>(latency),
                          [](int16_t s) { return s == 0; }));
  EXPECT_TRUE(std::equal(wav.begin(), wav.end(),
                         window.fed.begin() + static_cast<std::ptrdiff_t>(latency)));
  EXPECT_TRUE(std::any_of(wav.begin(), wav.end(), [](int16_t s) { return s > 1000; }));
  // What the stream owes the device: the stall, and the drift it measured.
  EXPECT_LT(window.stream.driftCorrectionClocks(), 0);
  EXPECT_EQ(owed, skipped + window.stream.driftCorrectionClocks());
  EXPECT_EQ(window.stream.lateWrites(), 0u);
}

}  // namespace
}  // namespace hosts
