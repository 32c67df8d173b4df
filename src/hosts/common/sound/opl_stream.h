// Stamped synthesiser writes applied at their sample a fixed latency behind machine time. The
// desktop pushes and renders on the main flow, once a frame; the queue between the two sides
// takes no lock, so a renderer may also run on a thread of its own.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "hosts/common/sound/opl_renderer.h"
#include "hosts/common/time/machine_time.h"
#include "platform/opl.h"
#include "platform/pit.h"

namespace hosts {

class OplStream {
 public:
  // How far the sound runs behind machine time, so that the samples of a frame are rendered
  // before the device asks for them: the desktop's device buffer (85 ms), the resampler's
  // look-ahead (about 12 ms), the ticks a host takes late in a burst with the next frame (up
  // to 50 ms), and the phase at which the device's thread first asks for samples. The only sound is
  // the background tune, so it costs the player nothing but the tune starting a little after the
  // game.
  static constexpr uint64_t defaultLatencyClocks = pitClockHz / 5;  // 200 ms
  static constexpr std::size_t queueCapacity = 4096;

  explicit OplStream(OplRenderer& renderer, uint64_t latencyClocks = defaultLatencyClocks)
      : renderer_(renderer),
        latencyClocks_(latencyClocks),
        latencySamples_(sampleAt(latencyClocks, renderer.sampleRateHz())) {}
  OplStream(const OplStream&) = delete;
  OplStream& operator=(const OplStream&) = delete;

  // Main flow only, writes in stamp order. While the queue is full (the audio side has
  // stalled) a write is held back, and of the held writes only the latest value of each
  // register is kept: when they drain the chip still ends in the state the program wrote.
  void push(const platform::OplWrite& write);
  // Main flow: the chip takes up the register state `registers` at machine time `nowClocks`
  // (a replay ran the machine there without being played): each register whose value differs
  // from what the writes pushed so far leave is written, all at that one sample, so that the
  // notes sounding go on without a gap and none is left held.
  void takeUp(const platform::OplRegisters& registers, uint64_t nowClocks);
  // Main flow, before anything is rendered: machine time `clocks` is the start of the sound
  // (the stream's first sample, the latency before the writes made then), for a run whose
  // sound starts at a later tick than power-on, such as a save taken up.
  void startAt(uint64_t clocks) { offsetClocks_ -= static_cast<int64_t>(clocks); }
  // Main flow: moves held writes into the queue as far as there is room.
  void pump();
  // Main flow: the machine's clock has jumped over `clocks` of real time (a stall of the
  // process); the sound card played on, so later writes are placed that much further on and
  // the latency stays what it was (shared: that much is owed to the device, see share()).
  void skip(uint64_t clocks);

  // Where the chip's samples go besides the device: each stretch the renderer makes, in order.
  using SampleTap = std::function<void(const int16_t* samples, std::size_t count)>;
  // Main flow, before anything is rendered or pushed: the renderer's samples are machine
  // time's, for `tap` too (a WAV of the same emulator at the same rate: one chip for both).
  // The chip's first sample is then machine time 0, after the latency's silence, which it does
  // not render, and writes stay on the sample of their stamp: a stall or the device's drift
  // no longer moves them but is owed to the device, taken with takeOwedClocks() and made up
  // after the chip (samples repeated or left out). `tap` is called from fill(), on the
  // rendering side. Until unshare().
  void share(SampleTap tap);
  // The tap goes. `unmadeClocks` is what the caller took and has not made up yet: that and
  // what was never taken are made up from then on as an unshared stream does, by placing the
  // writes later or earlier.
  void unshare(int64_t unmadeClocks = 0);
  bool shared() const { return tap_ != nullptr; }
  // Main flow: machine time the device is owed since the last call (positive: it has played
  // that much more than the stream made, by a stall or a faster clock, and is given it;
  // negative: that much is to be left out), counted as made up.
  int64_t takeOwedClocks();
  // Main flow, at every tick, with the machine time `nowClocks` and where the device has got,
  // `playedSamples` (at the renderer's rate): keeps the latency what it was in the first
  // second of sound when the audio device's clock runs slower or faster than the machine's.
  // Once the lead of a new write over the device's position has moved by more than
  // `driftLimitClocks` from where it was then (its lowest over a quarter of a second, which the
  // device's buffer steps do not move), later writes are placed by that much earlier or later.
  void keepLatency(uint64_t nowClocks, uint64_t playedSamples);
  static constexpr int64_t driftLimitClocks = pitClockHz / 250;  // 4 ms
  // Shared, the drift is made up by splicing the device's sound, which is heard where moving
  // writes is not: only once it is this far off, past the noise of the device's buffer steps.
  static constexpr int64_t sharedDriftLimitClocks = pitClockHz / 40;  // 25 ms
  // How far writes have been moved for the device's drift, in machine clocks.
  int64_t driftCorrectionClocks() const { return driftClocks_; }

  // The sample every write stamped up to machine time `nowClocks` falls before: how far the
  // stream can be rendered once those writes are pushed.
  uint64_t sampleDue(uint64_t nowClocks) const { return sampleFor(nowClocks); }

  // The rendering side only: the next `count` samples. Each write is applied just before the first
  // sample at or after its stamp plus the latency; a write that arrives after its sample has
  // been rendered is applied at once, and counted.
  void fill(int16_t* samples, std::size_t count);

  uint64_t samplesRendered() const { return samplesRendered_.load(std::memory_order_relaxed); }
  // Writes that came too late for their sample (the rendering side's count).
  uint64_t lateWrites() const { return lateWrites_.load(std::memory_order_relaxed); }
  // Writes held back by a full queue and replaced by a later write to the same register.
  uint64_t mergedWrites() const { return mergedWrites_; }
  bool holding() const { return heldCount_ > 0; }
  // The least time a write was pushed ahead of the rendering head, in samples, as the main
  // flow saw the head: what the latency left to spare at its closest (negative for a write
  // that came late; INT64_MAX before the first write).
  int64_t closestLeadSamples() const { return closestLead_; }

 private:
  struct Queued {
    uint64_t sample = 0;
    uint8_t reg = 0;
    uint8_t value = 0;
  };
  bool enqueue(const Queued& q);
  uint64_t sampleFor(uint64_t clocks) const;

  OplRenderer& renderer_;
  const uint64_t latencyClocks_;
  const uint64_t latencySamples_;
  SampleTap tap_;
  int64_t owedClocks_ = 0;           // to the device, not yet taken
  int64_t feedClocks_ = 0;           // what the device was given or spared, all told
  int64_t offsetClocks_ = 0;         // skipped time and drift corrections
  uint64_t lastSample_ = 0;          // of the last write pushed
  platform::OplRegisters pushed_{};  // what the writes pushed so far leave the chip holding
  int64_t driftClocks_ = 0;
  int64_t closestLead_ = INT64_MAX;
  // keepLatency's record: the lowest lead seen in the current second, and the first second's.
  uint64_t windowStartClocks_ = 0;
  int64_t windowLowestLead_ = INT64_MAX;
  int64_t referenceLead_ = INT64_MAX;
  static constexpr uint64_t windowClocks = pitClockHz / 4;  // 250 ms
  bool haveReference_ = false;
  bool started_ = false;
  std::array<Queued, queueCapacity> queue_{};
  std::atomic<std::size_t> head_{0};  // next to take; written by the audio thread
  std::atomic<std::size_t> tail_{0};  // next free; written by the main flow
  std::atomic<uint64_t> samplesRendered_{0};
  std::atomic<uint64_t> lateWrites_{0};

  // Writes held back while the queue is full: per register the latest, in the order of their
  // last write.
  struct Held {
    Queued write;
    uint64_t order = 0;
    bool present = false;
  };
  std::array<Held, 256> held_{};
  std::size_t heldCount_ = 0;
  uint64_t heldOrder_ = 0;
  uint64_t mergedWrites_ = 0;
};

}  // namespace hosts
