// The single-producer, single-consumer queue of synthesiser writes and the stream clock.
#include "hosts/sdl/audio_stream.h"

#include <algorithm>

#include "platform/pit.h"

namespace hosts {

bool AudioStream::push(const platform::OplWrite& write) {
  const std::size_t tail = tail_.load(std::memory_order_relaxed);
  const std::size_t next = (tail + 1) % queueCapacity;
  // One slot stays empty to tell full from empty, so at most 4095 writes wait. The acquire pairs
  // with the release in fill(), so a slot is reused only once read.
  if (next == head_.load(std::memory_order_acquire)) {
    ++dropped_;
    return false;
  }
  queue_[tail] = write;
  // Stored after the slot is filled, so that fill() cannot see a half-written entry.
  tail_.store(next, std::memory_order_release);
  return true;
}

uint64_t AudioStream::sampleFor(uint64_t clocks) const {
  const uint64_t rate = renderer_.sampleRateHz();
  const uint64_t t = clocks + latencyClocks_;
  const uint64_t hz = platform::Pit::inputClockHz;
  // ceil(t * rate / hz), split so that it cannot overflow in a run of any length.
  return (t / hz) * rate + ((t % hz) * rate + hz - 1) / hz;
}

void AudioStream::fill(int16_t* samples, std::size_t count) {
  std::size_t done = 0;
  for (;;) {
    const std::size_t head = head_.load(std::memory_order_relaxed);
    const bool any = head != tail_.load(std::memory_order_acquire);
    const uint64_t due = any ? sampleFor(queue_[head].clocks) : UINT64_MAX;
    // The same on every pass: with 1000 samples rendered and `count` 512 it is 1512, and a write
    // due at 1200 splits the block into 200 and 312.
    const uint64_t end = samplesRendered_ + (count - done);
    // An empty queue leaves here too, through UINT64_MAX; a write due exactly at `end` waits for
    // the next call.
    if (due >= end) break;
    if (due > samplesRendered_) {
      const std::size_t n = static_cast<std::size_t>(due - samplesRendered_);
      renderer_.render(samples + done, n);
      done += n;
      samplesRendered_ += n;
    }
    renderer_.write(queue_[head].reg, queue_[head].value);
    head_.store((head + 1) % queueCapacity, std::memory_order_release);
  }
  renderer_.render(samples + done, count - done);
  samplesRendered_ += count - done;
}

}  // namespace hosts
