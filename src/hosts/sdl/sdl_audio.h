// The desktop's sound: the synthesiser rendered on the main flow as each frame ends, a fixed
// latency behind machine time, at the device's rate where the emulator can make it, else at the
// chip's own rate and resampled to the device's by soxr, into a ring SDL's audio thread only
// copies from.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "hosts/common/sound/opl_renderer.h"
#include "hosts/common/sound/opl_stream.h"
#include "hosts/common/sound/sample_ring.h"
#include "hosts/sdl/resampler.h"

namespace hosts {

class SdlAudio {
 public:
  using MakeRenderer = std::function<std::unique_ptr<OplRenderer>(uint32_t deviceRateHz)>;
  // Opens the default audio device, paused, and makes its renderer for the device's rate;
  // without a device (or without SDL's audio) the game plays on silently and open() returns
  // false after saying why on standard error. `volumePercent` scales the output, 0 to 100.
  // The device is opened on a thread of its own and waited for at most `openLimit` (see
  // open()).
  SdlAudio(MakeRenderer makeRenderer, int volumePercent);
  ~SdlAudio();
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // A device that has not opened within the limit (a sound server that does not answer, SDL's
  // disk driver on a FIFO nobody reads) is given up: open() returns false, and the thread is
  // left in SDL's open, closing the device should it ever open. SDL's audio must then not be
  // shut down (see openingLeftBehind), as that would wait for the same thread.
  bool open(std::chrono::milliseconds openLimit = std::chrono::seconds(1));
  // Closes the device, waiting at most `limit` for SDL's audio thread: a device that no longer
  // takes samples (a stalled sound server, a pipe nobody reads) keeps that thread in its
  // write, and SDL's close waits for it without end. Returns false when the limit passed: the
  // device is then left to the process's end, and SDL's audio must not be shut down (that
  // would wait for the same thread). The callback is never called again either way.
  bool close(std::chrono::milliseconds limit);
  // Starts playing: stream time 0 is machine time 0, now. Render up to now first, so that the
  // device starts on the latency's samples.
  void start();
  // Silences the device at once: what it plays from its next buffer on is silence, not the
  // tune of the latency still queued. The program has ended; nothing plays again.
  void stop();

  // Main flow, once open.
  void push(const platform::OplWrite& write) {
    pushedAny_ = true;
    stream_->push(write);
  }
  void pump() { stream_->pump(); }
  void skip(uint64_t clocks) { stream_->skip(clocks); }
  void takeUp(const platform::OplRegisters& registers, uint64_t nowClocks) {
    stream_->takeUp(registers, nowClocks);
  }
  // Before the first render: the sound starts at machine time `clocks`.
  void startAt(uint64_t clocks) { stream_->startAt(clocks); }
  // Whether the chip's samples can be had from machine time 0 at the chip's rate (see
  // SharedOplSamples): nothing pushed or rendered yet, the renderer at the chip's rate.
  bool canShare() const;
  // The chip's samples to `tap` too, from machine time 0: see OplStream::share. The device's
  // drift and the stalls are then made up in what it is given, by splicing.
  void share(OplStream::SampleTap tap) {
    everShared_ = true;
    stream_->share(std::move(tap));
  }
  // Whether a file ever took the chip's samples.
  bool everShared() const { return everShared_; }
  void unshare() {
    stream_->unshare(owedClocks_);
    owedClocks_ = 0;
  }
  // Renders every sample the writes pushed so far decide, up to machine time `nowClocks` and
  // the latency behind it, and hands them to the device. Called once a frame: the emulator
  // runs through a frame's samples at once, on the thread whose caches hold it.
  void render(uint64_t nowClocks);
  // How much machine time render(nowClocks) would render: the sound not yet made.
  uint64_t unrenderedClocks(uint64_t nowClocks) const;
  void keepLatency(uint64_t nowClocks);

  bool playing() const { return device_ != 0; }
  bool resampling() const { return resampler_ != nullptr; }
  int deviceRateHz() const { return deviceRateHz_; }
  int deviceBufferSamples() const { return deviceBufferSamples_; }
  // The rate the renderer makes: the chip's, or the device's where the emulator can make it.
  uint32_t rendererRateHz() const { return renderer_->sampleRateHz(); }
  // The CPU time SDL's audio thread has used so far, in seconds, where the system tells it
  // per thread (Linux); negative where it does not, or before the first callback.
  double audioThreadCpuSeconds() const;
  // The main flow's CPU time in render(), in seconds.
  double renderCpuSeconds() const { return renderCpuNs_ / 1e9; }
  const OplStream& stream() const { return *stream_; }
  const SampleRing& ring() const { return *ring_; }
  // The samples the device took before they were rendered, as the last render saw them: the
  // device running dry after the game's last frame (while its files are finished) is not
  // counted.
  uint64_t shortSamples() const { return shortSamples_; }

  // Whether an open was given up in this process, its thread still in SDL's open.
  static bool openingLeftBehind() { return openingLeftBehind_.load(); }

  // Audio thread: the callback's work, public for SDL's C callback.
  void fill(int16_t* out, std::size_t count);

 private:
  MakeRenderer makeRenderer_;
  std::unique_ptr<OplRenderer> renderer_;
  std::unique_ptr<OplStream> stream_;
  int volumePercent_;
  uint32_t device_ = 0;
  int deviceRateHz_ = 0;
  int deviceBufferSamples_ = 0;
  std::unique_ptr<Resampler> resampler_;  // null when the renderer makes the device's rate
  std::unique_ptr<SampleRing> ring_;
  std::vector<int16_t> chip_;    // a block at the renderer's rate
  std::vector<int16_t> output_;  // a frame's samples at the device's rate
  uint64_t renderCpuNs_ = 0;
  int64_t owedClocks_ = 0;  // the stream's owed time not yet made up in the device's samples
  bool pushedAny_ = false;
  bool everShared_ = false;
  uint64_t shortSamples_ = 0;
  std::atomic<long> audioThread_{0};  // the system's id of the callback's thread, once known
  static std::atomic<bool> openingLeftBehind_;
};

}  // namespace hosts
