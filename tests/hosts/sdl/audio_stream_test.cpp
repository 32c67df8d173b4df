// Stamped synthesiser writes applied at their sample, behind machine time by the latency.
#include "hosts/sdl/audio_stream.h"

#include <gtest/gtest.h>

#include <vector>

namespace hosts {
namespace {

// A renderer whose samples count up, and which notes the sample at which each write came.
class ProbeRenderer : public platform::OplRenderer {
 public:
  uint32_t sampleRateHz() const override { return 1000; }
  void write(uint8_t reg, uint8_t value) override { writes.push_back({position, reg, value}); }
  void render(int16_t* samples, std::size_t count) override {
    for (std::size_t i = 0; i < count; ++i) samples[i] = static_cast<int16_t>(position++);
  }
  uint64_t position = 0;
  std::vector<platform::OplWrite> writes;  // clocks holds the sample index here
};

constexpr uint64_t clocksPerMs = 1193182 / 1000;  // 1193: a sample of the probe is 1193.182 clocks

TEST(AudioStream, WritesLandOnTheirSampleLatencyBehind) {
  ProbeRenderer probe;
  AudioStream stream(probe, 50 * 1193182 / 1000);  // 50 ms: 50 samples of the probe
  ASSERT_TRUE(stream.push({0, 0x20, 1}));
  ASSERT_TRUE(stream.push({10 * clocksPerMs, 0x40, 2}));  // 9.99 ms: sample 60
  ASSERT_TRUE(stream.push({10 * clocksPerMs, 0x41, 3}));  // the same sample, in order
  ASSERT_TRUE(stream.push({1193182, 0xB0, 4}));           // 1 s: sample 1050
  std::vector<int16_t> samples(64);
  stream.fill(samples.data(), samples.size());
  // Every sample rendered once, in order, whatever the writes did between them.
  for (std::size_t i = 0; i < samples.size(); ++i) ASSERT_EQ(samples[i], static_cast<int16_t>(i));
  const std::vector<platform::OplWrite> expected = {{50, 0x20, 1}, {60, 0x40, 2}, {60, 0x41, 3}};
  EXPECT_EQ(probe.writes, expected);
  std::vector<int16_t> rest(2000);
  stream.fill(rest.data(), rest.size());
  ASSERT_EQ(probe.writes.size(), 4u);
  EXPECT_EQ(probe.writes[3], (platform::OplWrite{1050, 0xB0, 4}));
  EXPECT_EQ(stream.samplesRendered(), 2064u);
}

TEST(AudioStream, LateWritesApplyAtOnceAndAFullQueueDrops) {
  ProbeRenderer probe;
  AudioStream stream(probe, 0);
  std::vector<int16_t> samples(100);
  stream.fill(samples.data(), samples.size());
  ASSERT_TRUE(stream.push({5 * clocksPerMs, 0x20, 1}));  // its sample has been played
  stream.fill(samples.data(), 10);
  ASSERT_EQ(probe.writes.size(), 1u);
  EXPECT_EQ(probe.writes[0].clocks, 100u);
  // The queue holds one write less than its slots; the rest are counted and dropped.
  for (std::size_t i = 0; i + 1 < AudioStream::queueCapacity; ++i)
    ASSERT_TRUE(stream.push({1193182 * 10, 0, 0}));
  EXPECT_FALSE(stream.push({1193182 * 10, 0, 0}));
  EXPECT_EQ(stream.dropped(), 1u);
}

}  // namespace
}  // namespace hosts
