// The sample ring with its writer and reader on two threads, as the main flow and the sound
// device's thread use it. Built on its own under ThreadSanitizer too (the tsan preset).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "hosts/common/sound/sample_ring.h"

namespace hosts {
namespace {

TEST(SampleRingThreads, EverySampleWrittenIsReadOnceInOrder) {
  SampleRing ring(1000);
  constexpr int total = 500000;
  std::atomic<bool> done{false};
  std::vector<int16_t> heard;
  heard.reserve(total);
  std::thread device([&] {
    std::vector<int16_t> block(97);
    while (static_cast<int>(heard.size()) < total) {
      const std::size_t n = ring.read(block.data(), block.size());
      heard.insert(heard.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(n));
      if (n == 0 && done) break;  // never waits on a writer that has stopped
      if (n == 0) std::this_thread::yield();
    }
  });
  std::vector<int16_t> block(131);
  int next = 0;
  while (next < total) {
    std::size_t n = 0;
    while (n < block.size() && next + static_cast<int>(n) < total) {
      block[n] = static_cast<int16_t>((next + static_cast<int>(n)) % 30000);
      ++n;
    }
    // Only what fits is taken; the rest is offered again, so nothing here is dropped.
    next += static_cast<int>(ring.write(block.data(), n));
  }
  done = true;
  device.join();
  ASSERT_EQ(heard.size(), static_cast<std::size_t>(total));
  for (int i = 0; i < total; ++i) ASSERT_EQ(heard[i], i % 30000) << "sample " << i;
}

}  // namespace
}  // namespace hosts
