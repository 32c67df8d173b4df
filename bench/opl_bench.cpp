// Seconds of music rendered per CPU second, for every emulator: the bare AdPlug calls on a
// held note beside our renderer on the same note, and the whole path of the built-in song
// (the sequencer's stamped writes through the stream that places them).
#include <adplug/opl.h>
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "hosts/common/sound/adplug_chips.h"
#include "hosts/common/sound/opl_renderer.h"
#include "hosts/common/sound/opl_stream.h"
#include "hosts/common/time/machine_time.h"
#include "hosts/headless/headless_host.h"
#include "music/music.h"
#include "platform/machine.h"

namespace {

constexpr int block = 512;
constexpr int rate = static_cast<int>(hosts::oplChipRateHz);

// Instrument 'I' keyed on in block 3 with both operators loud: a held note.
template <class Write>
void holdNote(Write write) {
  const int regs[][2] = {{0x01, 0x20}, {0x20, 0x24}, {0x23, 0x21}, {0x40, 0x00}, {0x43, 0x00},
                         {0x60, 0x8F}, {0x63, 0xF7}, {0x80, 0x0F}, {0x83, 0x09}, {0xE0, 0x01},
                         {0xE3, 0x01}, {0xC0, 0x07}, {0xA0, 0x6B}, {0xB0, 0x2D}};
  for (const auto& r : regs) write(r[0], r[1]);
}

void musicRate(benchmark::State& state, int64_t samples) {
  state.counters["x_realtime"] =
      benchmark::Counter(static_cast<double>(samples) / rate, benchmark::Counter::kIsRate);
}

void bareEmulator(benchmark::State& state, const std::string& name) {
  bool stereo = false;
  uint32_t chipRate = hosts::oplChipRateHz;
  std::unique_ptr<Copl> chip = hosts::makeAdplugChip(name, stereo, chipRate);
  holdNote([&](int r, int v) { chip->write(r, v); });
  std::vector<short> buffer(2 * block);
  int64_t samples = 0;
  for (auto _ : state) {
    chip->update(buffer.data(), block);
    benchmark::DoNotOptimize(buffer.data());
    samples += block;
  }
  musicRate(state, samples);
}

void renderer(benchmark::State& state, const std::string& name) {
  std::unique_ptr<hosts::OplRenderer> r = hosts::makeOplRenderer(name);
  holdNote([&](int reg, int v) { r->write(static_cast<uint8_t>(reg), static_cast<uint8_t>(v)); });
  std::vector<int16_t> buffer(block);
  int64_t samples = 0;
  for (auto _ : state) {
    r->render(buffer.data(), block);
    benchmark::DoNotOptimize(buffer.data());
    samples += block;
  }
  musicRate(state, samples);
}

// The writes of the first 16 seconds of the built-in song, as the machine stamps them.
class SongWrites : public hosts::HeadlessHost {
 public:
  SongWrites() {
    platform::Machine machine(*this);
    music::Music music(machine);
    music.musicChannelCount = 1;
    music.channelStream[0] = music::builtinSong;
    music.initMusic();
    for (uint32_t tick = 1; tick <= 1600; ++tick) {
      now = tick * 11931ull;
      music.musicTick();
    }
  }
  void oplWrite(const platform::OplWrite& w) override {
    writes.push_back({now, w.reg, w.value, 0});
  }
  uint64_t now = 0;
  std::vector<platform::OplWrite> writes;
};

void song(benchmark::State& state, const std::string& name) {
  static const SongWrites recorded;
  const uint64_t total = hosts::sampleAt(1600 * 11931ull, rate);
  std::vector<int16_t> buffer(1024);
  int64_t samples = 0;
  for (auto _ : state) {
    // A fresh chip for each pass; setting one up is not rendering.
    state.PauseTiming();
    std::unique_ptr<hosts::OplRenderer> r = hosts::makeOplRenderer(name);
    hosts::OplStream stream(*r, 0);
    state.ResumeTiming();
    std::size_t next = 0;
    for (uint64_t done = 0; done < total; done += buffer.size()) {
      // The main flow keeps a tick or so ahead of the audio thread.
      while (next < recorded.writes.size() &&
             hosts::sampleAt(recorded.writes[next].clocks, rate) < done + 2 * buffer.size())
        stream.push(recorded.writes[next++]);
      stream.fill(buffer.data(), buffer.size());
    }
    benchmark::DoNotOptimize(buffer.data());
    samples += static_cast<int64_t>(total);
  }
  musicRate(state, samples);
}

// The same song on the bare chip: each stretch between writes rendered in one call.
void songBare(benchmark::State& state, const std::string& name) {
  static const SongWrites recorded;
  const uint64_t total = hosts::sampleAt(1600 * 11931ull, rate);
  std::vector<short> buffer(2 * 65536);
  int64_t samples = 0;
  for (auto _ : state) {
    state.PauseTiming();
    bool stereo = false;
    uint32_t chipRate = hosts::oplChipRateHz;
    std::unique_ptr<Copl> chip = hosts::makeAdplugChip(name, stereo, chipRate);
    state.ResumeTiming();
    uint64_t done = 0;
    for (const platform::OplWrite& w : recorded.writes) {
      const uint64_t at = hosts::sampleAt(w.clocks, rate);
      while (done < at) {
        const int n = static_cast<int>(std::min<uint64_t>(at - done, 65536));
        chip->update(buffer.data(), n);
        done += n;
      }
      chip->write(w.reg, w.value);
    }
    while (done < total) {
      const int n = static_cast<int>(std::min<uint64_t>(total - done, 65536));
      chip->update(buffer.data(), n);
      done += n;
    }
    benchmark::DoNotOptimize(buffer.data());
    samples += static_cast<int64_t>(total);
  }
  musicRate(state, samples);
}

// The song through the stream in stretches of the first argument's milliseconds of music, as
// the window renders it after its frames; between two stretches, by the second argument's bits,
// the thread does a frame's work (1: two copies of video memory and a pass over 1 MB, which
// leave the emulator's state out of the caches) and sleeps 2 ms (2), as the window sleeps to
// its next frame. Only the rendering is timed, on the thread's CPU clock; 0 renders the song in
// one stretch, flat out.
uint64_t threadCpuNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<uint64_t>(t.tv_sec) * 1000000000u + static_cast<uint64_t>(t.tv_nsec);
}

void songInStretches(benchmark::State& state, const std::string& name) {
  static const SongWrites recorded;
  const uint64_t total = hosts::sampleAt(1600 * 11931ull, rate);
  const auto stretchMs = static_cast<uint64_t>(state.range(0));
  const int64_t between = state.range(1);  // 1: the frame's work; 2: the sleep
  const uint64_t stretch = stretchMs ? hosts::sampleAt(stretchMs * 1193182 / 1000, rate) : total;
  std::vector<int16_t> buffer(static_cast<std::size_t>(stretch));
  std::vector<uint8_t> video(64000), shown(64000), other(1 << 20);
  int64_t samples = 0;
  uint64_t renderNs = 0;
  for (auto _ : state) {
    std::unique_ptr<hosts::OplRenderer> r = hosts::makeOplRenderer(name);
    hosts::OplStream stream(*r, 0);
    std::size_t next = 0;
    uint64_t ns = 0;
    for (uint64_t done = 0; done < total; done += stretch) {
      const uint64_t n = std::min(stretch, total - done);
      while (next < recorded.writes.size() &&
             hosts::sampleAt(recorded.writes[next].clocks, rate) < done + n)
        stream.push(recorded.writes[next++]);
      const uint64_t begun = threadCpuNs();
      stream.fill(buffer.data(), static_cast<std::size_t>(n));
      ns += threadCpuNs() - begun;
      benchmark::DoNotOptimize(buffer.data());
      if (between & 1) {
        std::copy(video.begin(), video.end(), shown.begin());
        std::copy(shown.begin(), shown.end(), video.begin());
        for (std::size_t i = 0; i < other.size(); i += 64)
          other[i] = static_cast<uint8_t>(other[i] + 1);
        benchmark::DoNotOptimize(other.data());
      }
      if (between & 2) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    state.SetIterationTime(static_cast<double>(ns) / 1e9);
    renderNs += ns;
    samples += static_cast<int64_t>(total);
  }
  // Music a second of rendering makes, the frame's work between stretches not counted.
  state.counters["x_realtime"] =
      static_cast<double>(samples) / rate / (static_cast<double>(renderNs) / 1e9);
}

const bool registered = [] {
  for (const int64_t ms : {0, 20, 40, 80, 160})
    benchmark::RegisterBenchmark("SongInStretches/nuked", songInStretches, "nuked")
        ->ArgsProduct({{ms}, ms == 0 ? std::vector<int64_t>{0} : std::vector<int64_t>{1, 2, 3}})
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  for (const char* name : {"nuked", "mame", "satoh", "woody", "ken"}) {
    benchmark::RegisterBenchmark((std::string("BareEmulator/") + name).c_str(), bareEmulator, name);
    benchmark::RegisterBenchmark((std::string("Renderer/") + name).c_str(), renderer, name);
    benchmark::RegisterBenchmark((std::string("SongBare/") + name).c_str(), songBare, name)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("Song/") + name).c_str(), song, name)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
