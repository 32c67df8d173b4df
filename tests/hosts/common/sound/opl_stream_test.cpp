// Stamped synthesiser writes applied at their sample, behind machine time by the latency.
#include "hosts/common/sound/opl_stream.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <vector>

#include "hosts/common/time/machine_time.h"
#include "support/probe_renderer.h"

namespace hosts {
namespace {

using testing_support::ProbeRenderer;

constexpr uint64_t clocksPerMs = 1193182 / 1000;  // 1193: a sample of the probe is 1193.182 clocks

TEST(OplStream, WritesLandOnTheirSampleLatencyBehind) {
  ProbeRenderer probe;
  OplStream stream(probe, 50 * 1193182 / 1000);  // 50 ms: 50 samples of the probe
  stream.push({0, 0x20, 1});
  stream.push({10 * clocksPerMs, 0x40, 2});  // 9.99 ms: sample 60
  stream.push({10 * clocksPerMs, 0x41, 3});  // the same sample, in order
  stream.push({1193182, 0xB0, 4});           // 1 s: sample 1050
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
  EXPECT_EQ(stream.lateWrites(), 0u);
  // The first write, pushed with nothing rendered, came closest to its sample: 50 ahead.
  EXPECT_EQ(stream.closestLeadSamples(), 50);
}

TEST(OplStream, TicksLandOnTheChipSampleOfTheirStampWithNoDrift) {
  // A write on every 100 Hz tick for an hour: each lands on ceil(T * 11931 * 49716 / 1193182)
  // plus the latency, computed afresh, so no rounding adds up.
  ProbeRenderer probe(oplChipRateHz);
  OplStream stream(probe, 0);
  std::vector<int16_t> samples(4096);
  constexpr uint64_t ticks = 360000;
  // The audio side takes what is due, a tick's worth behind, as a device would.
  for (uint64_t tick = 0; tick < ticks; ++tick) {
    stream.push({tick * 11931, 0xB0, 0});
    const uint64_t due = sampleAt(tick * 11931, oplChipRateHz);
    if (due > stream.samplesRendered())
      stream.fill(samples.data(), static_cast<std::size_t>(due - stream.samplesRendered()));
  }
  stream.fill(samples.data(), samples.size());
  ASSERT_EQ(probe.writes.size(), ticks);
  for (uint64_t t : {uint64_t{1}, uint64_t{100}, uint64_t{12345}, ticks - 1}) {
    const __uint128_t exact = static_cast<__uint128_t>(t) * 11931 * oplChipRateHz;
    const uint64_t expected = static_cast<uint64_t>((exact + 1193181) / 1193182);
    EXPECT_EQ(probe.writes[t].clocks, expected) << "tick " << t;
  }
  EXPECT_EQ(stream.lateWrites(), 0u);
}

// An audio device whose clock runs 3% fast or slow against the machine's: without the
// correction its samples would overtake the writes after a second and a half, or fall ever
// further behind.
TEST(OplStream, KeepsItsLatencyOnADeviceThatDrifts) {
  for (double drift : {0.03, -0.03, 0.0}) {
    SCOPED_TRACE(drift);
    ProbeRenderer probe(oplChipRateHz);
    OplStream stream(probe);
    std::vector<int16_t> samples(1024);
    double owed = 0;  // samples the device has played and wants replaced
    uint64_t renderedAtLastPush = 0;
    for (uint64_t tick = 0; tick < 6000; ++tick) {  // a minute
      const uint64_t now = tick * 11931;
      stream.push({now, 0xB0, 0});
      renderedAtLastPush = stream.samplesRendered();
      stream.keepLatency(now, stream.samplesRendered());
      owed += 11931.0 * oplChipRateHz / 1193182 * (1 + drift);
      while (owed >= 1024) {
        stream.fill(samples.data(), samples.size());
        owed -= 1024;
      }
    }
    for (int i = 0; i < 10; ++i) stream.fill(samples.data(), samples.size());
    EXPECT_EQ(stream.lateWrites(), 0u);
    // After a minute the last write still lands about the latency ahead of where the device
    // had got: what drifts in a quarter of a second (7.5 ms at 3%) and the 4 ms the correction
    // lets pass are all it may have gained.
    const double leadMs =
        (probe.writes.back().clocks - renderedAtLastPush) * 1000.0 / oplChipRateHz;
    EXPECT_GT(leadMs, 0);
    const double latencyMs = OplStream::defaultLatencyClocks * 1000.0 / 1193182;
    EXPECT_LT(leadMs, latencyMs + 20.6 + 7.5 + 4);  // the latency, the device's buffer, the drift
    if (drift == 0.0) {
      // A device on time is left alone, but for the odd step of its buffer's phase.
      EXPECT_LE(std::abs(stream.driftCorrectionClocks()), OplStream::driftLimitClocks);
    }
  }
}

TEST(OplStream, LateWritesApplyAtOnceAndAreCounted) {
  ProbeRenderer probe;
  OplStream stream(probe, 0);
  std::vector<int16_t> samples(100);
  stream.fill(samples.data(), samples.size());
  EXPECT_EQ(stream.closestLeadSamples(), INT64_MAX);
  stream.push({5 * clocksPerMs, 0x20, 1});  // its sample has been played
  EXPECT_EQ(stream.closestLeadSamples(), 5 - 100);
  stream.fill(samples.data(), 10);
  ASSERT_EQ(probe.writes.size(), 1u);
  EXPECT_EQ(probe.writes[0].clocks, 100u);
  EXPECT_EQ(stream.lateWrites(), 1u);
}

TEST(OplStream, SkippedTimeMovesLaterWritesOn) {
  ProbeRenderer probe;
  OplStream stream(probe, 0);
  stream.skip(200 * 1193182 / 1000);  // 200 ms
  stream.push({10 * clocksPerMs, 0xB0, 1});
  std::vector<int16_t> samples(300);
  stream.fill(samples.data(), samples.size());
  ASSERT_EQ(probe.writes.size(), 1u);
  EXPECT_EQ(probe.writes[0].clocks, 210u);
}

TEST(OplStream, AStalledAudioSideStillEndsInTheStateWritten) {
  ProbeRenderer probe;
  OplStream stream(probe, 0);
  // The audio side takes nothing while far more writes come than the queue holds: the notes
  // of a song, ending with every channel keyed off.
  std::array<int, 256> written{};
  uint64_t clocks = 0;
  for (int i = 0; i < 3 * static_cast<int>(OplStream::queueCapacity); ++i) {
    const uint8_t reg = static_cast<uint8_t>(i % 2 ? 0xA0 + i % 9 : 0xB0 + i % 9);
    const uint8_t value = static_cast<uint8_t>(i * 7);
    stream.push({clocks += 100, reg, value});
    written[reg] = value;
  }
  for (int ch = 0; ch < 9; ++ch) {
    stream.push({clocks += 100, static_cast<uint8_t>(0xB0 + ch), 0x00});
    written[0xB0 + ch] = 0;
  }
  EXPECT_TRUE(stream.holding());
  EXPECT_GT(stream.mergedWrites(), 0u);
  // The audio side comes back; the main flow pumps the held writes as room appears.
  std::vector<int16_t> samples(100000);
  for (int round = 0; round < 8 && (stream.holding() || round < 2); ++round) {
    stream.fill(samples.data(), samples.size());
    stream.pump();
  }
  EXPECT_FALSE(stream.holding());
  EXPECT_EQ(probe.registers, written);
  // Nothing older overtook a newer value: the last write of each key-off register was 0.
  for (int ch = 0; ch < 9; ++ch) {
    int last = -1;
    for (const platform::OplWrite& w : probe.writes)
      if (w.reg == 0xB0 + ch) last = w.value;
    EXPECT_EQ(last, 0) << "channel " << ch;
  }
}

// Shared, a stall moves no write: it is owed. Unshared, what is still owed (never taken, or
// taken and not made up by the caller) places the later writes, as a stall always does there.
TEST(OplStream, WhatASharedStreamStillOwesPlacesTheWritesOnceUnshared) {
  ProbeRenderer probe(oplChipRateHz);
  OplStream stream(probe);
  const uint64_t latency = sampleAt(OplStream::defaultLatencyClocks, oplChipRateHz);
  stream.share([](const int16_t*, std::size_t) {});
  const uint64_t at = 3 * pitClockHz;
  stream.skip(pitClockHz / 2);
  EXPECT_EQ(stream.sampleDue(at), sampleAt(at, oplChipRateHz) + latency);
  EXPECT_EQ(stream.takeOwedClocks(), int64_t{pitClockHz / 2});
  stream.skip(pitClockHz / 4);
  // Of the half second taken, a tenth is not made up yet; the quarter was never taken.
  stream.unshare(pitClockHz / 10);
  EXPECT_FALSE(stream.shared());
  EXPECT_EQ(stream.sampleDue(at),
            sampleAt(at + pitClockHz / 4 + pitClockHz / 10, oplChipRateHz) + latency);
  EXPECT_EQ(stream.takeOwedClocks(), 0);
}

}  // namespace
}  // namespace hosts
