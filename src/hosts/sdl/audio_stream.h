// The audio side of the desktop: stamped synthesiser writes, handed from the main flow to
// the audio thread without a lock, applied at their sample a fixed latency behind the game.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/opl.h"

namespace hosts {

class AudioStream {
 public:
  // How far the sound runs behind machine time: more than the device's buffer plus a tick,
  // so that every write of a tick is queued before the audio thread reaches its sample.
  static constexpr uint64_t defaultLatencyClocks = 1193182 / 8;  // 125 ms
  static constexpr std::size_t queueCapacity = 4096;

  explicit AudioStream(platform::OplRenderer& renderer,
                       uint64_t latencyClocks = defaultLatencyClocks)
      : renderer_(renderer), latencyClocks_(latencyClocks) {}
  AudioStream(const AudioStream&) = delete;
  AudioStream& operator=(const AudioStream&) = delete;

  // Main flow only, writes in stamp order. False when the queue is full and the write is
  // dropped (the audio thread has stopped taking them).
  bool push(const platform::OplWrite& write);

  // Audio thread only: the next `count` samples. Each write is applied to the renderer just
  // before the first sample at or after its stamp plus the latency; a write that arrives
  // after its sample has been rendered is applied at once.
  void fill(int16_t* samples, std::size_t count);

  uint64_t samplesRendered() const { return samplesRendered_; }
  std::size_t dropped() const { return dropped_; }

 private:
  // The first sample whose stream time is at or after `clocks` of machine time.
  uint64_t sampleFor(uint64_t clocks) const;

  platform::OplRenderer& renderer_;
  const uint64_t latencyClocks_;
  std::array<platform::OplWrite, queueCapacity> queue_{};
  std::atomic<std::size_t> head_{0};  // next to take; written by the audio thread
  std::atomic<std::size_t> tail_{0};  // next free; written by the main flow
  uint64_t samplesRendered_ = 0;
  std::size_t dropped_ = 0;
};

}  // namespace hosts
