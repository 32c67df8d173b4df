// Finished sound samples handed from the main flow, which renders them, to an audio thread,
// which only copies them out: a single-producer, single-consumer ring without a lock.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace hosts {

class SampleRing {
 public:
  // Holds up to `capacity` samples.
  explicit SampleRing(std::size_t capacity) : samples_(capacity + 1) {}
  SampleRing(const SampleRing&) = delete;
  SampleRing& operator=(const SampleRing&) = delete;

  // Main flow: appends as many of `count` samples as there is room for and returns how many
  // that was; the rest are dropped (the device has stopped taking sound) and counted.
  std::size_t write(const int16_t* samples, std::size_t count);
  // Audio thread: copies the next `count` samples out, silence for those not yet written,
  // which are counted. Returns how many came from the ring.
  std::size_t read(int16_t* out, std::size_t count);

  std::size_t capacity() const { return samples_.size() - 1; }
  // Samples written and not yet read, as the caller's side last saw them.
  std::size_t buffered() const;
  // Samples the reader has given out, silence included: where the device has got.
  uint64_t played() const { return played_.load(std::memory_order_acquire); }
  // Silent samples given out because the writer had not got that far.
  uint64_t underrunSamples() const { return underrun_.load(std::memory_order_relaxed); }
  uint64_t droppedSamples() const { return dropped_; }

 private:
  std::vector<int16_t> samples_;
  std::atomic<std::size_t> head_{0};  // next to read; written by the reader
  std::atomic<std::size_t> tail_{0};  // next free; written by the writer
  std::atomic<uint64_t> played_{0};
  std::atomic<uint64_t> underrun_{0};
  uint64_t dropped_ = 0;  // writer's own
};

}  // namespace hosts
