// The stream with its two sides on two threads, as on the desktop: the main flow pushing
// stamped writes, the audio thread rendering, and a stretch in which the audio side stalls
// and the queue fills. Built on its own under ThreadSanitizer too (the tsan preset).
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "hosts/common/sound/opl_stream.h"
#include "support/probe_renderer.h"

namespace hosts {
namespace {

using testing_support::ProbeRenderer;

constexpr uint64_t clocksPerSample = 1193182 / 1000 + 1;

TEST(OplStreamThreads, WritesCrossToTheAudioThreadThroughAStall) {
  ProbeRenderer probe;
  constexpr uint64_t latencyClocks = 20 * clocksPerSample;
  OplStream stream(probe, latencyClocks);
  constexpr int writesBefore = 20000, writesDuringStall = 3 * OplStream::queueCapacity,
                writesAfter = 20000;
  constexpr int total = writesBefore + writesDuringStall + writesAfter;

  std::atomic<uint64_t> producedClocks{0};  // the stamp of the latest write pushed
  std::atomic<bool> stallAsked{false}, stalled{false}, resume{false}, produced{false};
  std::array<int, 256> lastValue{};
  lastValue.fill(0);

  std::thread audio([&] {
    std::vector<int16_t> block(16);
    for (;;) {
      if (stallAsked && !resume) {
        stalled = true;
        while (!resume) std::this_thread::yield();
      }
      // Rendered only as far as the writes pushed so far are due, as a device would be.
      const uint64_t due = (producedClocks + latencyClocks) / clocksPerSample;
      if (stream.samplesRendered() < due) {
        stream.fill(block.data(), block.size());
      } else if (produced) {
        // Everything pushed is due by now; render past the last stamp and stop.
        stream.fill(block.data(), block.size());
        if (stream.samplesRendered() > due + 64) break;
      } else {
        std::this_thread::yield();
      }
    }
  });

  uint64_t clocks = 0;
  auto pushOne = [&](int i) {
    clocks += clocksPerSample / 4;
    const auto reg = static_cast<uint8_t>(i % 256);
    const auto value = static_cast<uint8_t>(i / 256 + 1);
    stream.push({clocks, reg, value});
    lastValue[reg] = value;
    producedClocks = clocks;
    if (i % 64 == 0) stream.keepLatency(clocks, stream.samplesRendered());
  };
  int i = 0;
  for (; i < writesBefore; ++i) pushOne(i);
  stallAsked = true;
  while (!stalled) std::this_thread::yield();
  for (; i < writesBefore + writesDuringStall; ++i) pushOne(i);
  EXPECT_TRUE(stream.holding());  // the queue filled while the audio side stood still
  resume = true;
  for (; i < total; ++i) {
    pushOne(i);
    stream.pump();
  }
  while (stream.holding()) {
    stream.pump();
    std::this_thread::yield();
  }
  produced = true;
  audio.join();

  EXPECT_GT(stream.mergedWrites(), 0u);
  EXPECT_EQ(probe.writes.size() + stream.mergedWrites(), static_cast<std::size_t>(total));
  // The chip ends as the program wrote it, every write in the order of its sample.
  EXPECT_EQ(probe.registers, lastValue);
  for (std::size_t w = 1; w < probe.writes.size(); ++w)
    ASSERT_LE(probe.writes[w - 1].clocks, probe.writes[w].clocks) << "write " << w;
}

}  // namespace
}  // namespace hosts
