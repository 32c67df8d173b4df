// SDL audio device, soxr, the OPL stream and the ring between the main flow and the device.
#include "hosts/sdl/sdl_audio.h"

#include <SDL.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#ifdef __linux__
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include "hosts/common/sound/splice.h"
#include "hosts/common/time/machine_time.h"

namespace hosts {
namespace {

// About 85 ms at 48 kHz: the audio thread wakes 12 times a second to copy a block from the
// ring. The stream's latency covers it.
constexpr int bufferSamples = 4096;
// A render's block at the renderer's rate: a frame's samples (40 ms at 25 frames a second)
// in one or two.
constexpr std::size_t chipBlockSamples = 1024;

// The calling thread's CPU time, in nanoseconds.
uint64_t threadCpuNs() {
#ifdef CLOCK_THREAD_CPUTIME_ID
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<uint64_t>(t.tv_sec) * 1000000000u + static_cast<uint64_t>(t.tv_nsec);
#else
  return 0;
#endif
}

extern "C" void fillAudio(void* audio, Uint8* bytes, int length) {
  static_cast<SdlAudio*>(audio)->fill(reinterpret_cast<int16_t*>(bytes),
                                      static_cast<std::size_t>(length) / sizeof(int16_t));
}

}  // namespace

std::atomic<bool> SdlAudio::openingLeftBehind_{false};

SdlAudio::SdlAudio(MakeRenderer makeRenderer, int volumePercent)
    : makeRenderer_(std::move(makeRenderer)), volumePercent_(std::clamp(volumePercent, 0, 100)) {}

SdlAudio::~SdlAudio() {
  close(std::chrono::milliseconds(500));
}

bool SdlAudio::close(std::chrono::milliseconds limit) {
  if (!device_) return true;
  // SDL pauses the device before it waits for the thread, so the callback, and with it
  // everything of this object, is done with before SDL_CloseAudioDevice returns or not.
  struct Closing {
    std::mutex mutex;
    std::condition_variable closed;
    bool done = false;
  };
  const auto closing = std::make_shared<Closing>();
  std::thread([closing, device = device_] {
    SDL_CloseAudioDevice(device);
    const std::lock_guard<std::mutex> lock(closing->mutex);
    closing->done = true;
    closing->closed.notify_all();
  }).detach();
  device_ = 0;
  std::unique_lock<std::mutex> lock(closing->mutex);
  if (closing->closed.wait_for(lock, limit, [&] { return closing->done; })) return true;
  std::cerr << "tarnbel: the sound device stopped taking sound; it is left open\n";
  return false;
}

bool SdlAudio::open(std::chrono::milliseconds openLimit) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::cerr << "tarnbel: no sound: " << SDL_GetError() << "\n";
    return false;
  }
  SDL_AudioSpec want{};
  want.freq = 48000;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = bufferSamples;
  want.callback = fillAudio;
  want.userdata = this;
  // The device's own rate is taken, so that the emulator makes it or soxr does the one
  // resampling; SDL only spreads the mono samples over the device's channels. The open may
  // never return: the window must not wait for it, so it is made on a thread of its own.
  struct Opening {
    std::mutex mutex;
    std::condition_variable opened;
    bool done = false;
    bool abandoned = false;
    SDL_AudioDeviceID device = 0;
    SDL_AudioSpec have{};
    std::string error;
  };
  const auto opening = std::make_shared<Opening>();
  std::thread([opening, want]() mutable {
    SDL_AudioSpec have{};
    const SDL_AudioDeviceID device =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    const std::lock_guard<std::mutex> lock(opening->mutex);
    if (opening->abandoned) {
      // Too late: the game plays silent. The device opened paused, so no callback ran.
      if (device) SDL_CloseAudioDevice(device);
      return;
    }
    opening->device = device;
    opening->have = have;
    if (!device) opening->error = SDL_GetError();  // SDL's error is the thread's own
    opening->done = true;
    opening->opened.notify_all();
  }).detach();
  std::unique_lock<std::mutex> lock(opening->mutex);
  if (!opening->opened.wait_for(lock, openLimit, [&] { return opening->done; })) {
    opening->abandoned = true;
    openingLeftBehind_.store(true);
    std::cerr << "tarnbel: no sound: the sound device did not open within "
              << (openLimit == std::chrono::seconds(1) ? std::string("a second")
                                                       : std::to_string(openLimit.count()) + " ms")
              << "; the game plays silent\n";
    return false;
  }
  device_ = opening->device;
  const SDL_AudioSpec have = opening->have;
  if (!device_) {
    std::cerr << "tarnbel: no sound: " << opening->error << "\n";
    return false;
  }
  lock.unlock();
  deviceRateHz_ = have.freq;
  deviceBufferSamples_ = have.samples;
  try {
    renderer_ = makeRenderer_(static_cast<uint32_t>(deviceRateHz_));
    stream_ = std::make_unique<OplStream>(*renderer_);
    if (renderer_->sampleRateHz() != static_cast<uint32_t>(deviceRateHz_))
      resampler_ = std::make_unique<Resampler>(renderer_->sampleRateHz(),
                                               static_cast<uint32_t>(deviceRateHz_));
    // A second of sound: the latency, a frame's burst and the device's buffer, twice over.
    ring_ = std::make_unique<SampleRing>(static_cast<std::size_t>(deviceRateHz_));
    chip_.resize(chipBlockSamples);
  } catch (const std::runtime_error& e) {
    std::cerr << "tarnbel: no sound: " << e.what() << "\n";
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    return false;
  }
  return true;
}

void SdlAudio::start() {
  if (device_) SDL_PauseAudioDevice(device_, 0);
}

void SdlAudio::stop() {
  if (device_) SDL_PauseAudioDevice(device_, 1);
}

double SdlAudio::audioThreadCpuSeconds() const {
#ifdef __linux__
  const long thread = audioThread_.load(std::memory_order_relaxed);
  if (thread == 0) return -1;
  // The first field is the thread's time on a CPU, in nanoseconds.
  std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/schedstat");
  uint64_t ns = 0;
  if (stat >> ns) return static_cast<double>(ns) / 1e9;
#endif
  return -1;
}

void SdlAudio::render(uint64_t nowClocks) {
  const uint64_t startNs = threadCpuNs();
  const uint64_t due = stream_->sampleDue(nowClocks);
  output_.clear();
  for (uint64_t rendered = stream_->samplesRendered(); rendered < due;) {
    const std::size_t n =
        static_cast<std::size_t>(std::min<uint64_t>(due - rendered, chip_.size()));
    stream_->fill(chip_.data(), n);
    rendered += n;
    if (resampler_)
      resampler_->process(chip_.data(), n, output_);
    else
      output_.insert(output_.end(), chip_.begin(), chip_.begin() + static_cast<std::ptrdiff_t>(n));
  }
  if (stream_->shared()) {
    // The chip stays on machine time for the file that shares it: what the device's clock
    // has drifted, or a stall, is made up here, in the device's own samples, once 20 ms are
    // owed; what a splice leaves (it lands on a whole period of the tone) waits for the next.
    owedClocks_ += stream_->takeOwedClocks();
    const int64_t owed = owedClocks_ * deviceRateHz_ / static_cast<int64_t>(pitClockHz);
    if (std::abs(owed) >= deviceRateHz_ / 50)
      owedClocks_ -=
          spliceSamples(output_, owed) * static_cast<int64_t>(pitClockHz) / deviceRateHz_;
  }
  if (volumePercent_ != 100)
    for (int16_t& s : output_) s = static_cast<int16_t>(s * volumePercent_ / 100);
  ring_->write(output_.data(), output_.size());
  shortSamples_ = ring_->underrunSamples();
  renderCpuNs_ += threadCpuNs() - startNs;
}

bool SdlAudio::canShare() const {
  return !pushedAny_ && stream_->samplesRendered() == 0 && !stream_->shared() &&
         renderer_->sampleRateHz() == oplChipRateHz;
}

uint64_t SdlAudio::unrenderedClocks(uint64_t nowClocks) const {
  const uint64_t due = stream_->sampleDue(nowClocks), rendered = stream_->samplesRendered();
  return due > rendered ? clocksAtSample(due - rendered, renderer_->sampleRateHz()) : 0;
}

void SdlAudio::keepLatency(uint64_t nowClocks) {
  // Where the device has got, at the renderer's rate.
  const uint64_t played =
      ring_->played() * renderer_->sampleRateHz() / static_cast<uint64_t>(deviceRateHz_);
  stream_->keepLatency(nowClocks, played);
}

void SdlAudio::fill(int16_t* out, std::size_t count) {
#ifdef __linux__
  if (audioThread_.load(std::memory_order_relaxed) == 0)
    audioThread_.store(static_cast<long>(syscall(SYS_gettid)), std::memory_order_relaxed);
#endif
  ring_->read(out, count);
}

}  // namespace hosts
