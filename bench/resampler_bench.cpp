// Resamplers for the desktop's sound, 49716 Hz to 48000 Hz in device-sized blocks: cost in
// seconds of sound per CPU second, and quality: how much of a tone the target rate cannot
// hold leaks through as an alias (stop band), and the noise and distortion around a 1 kHz
// tone (pass band), both in dB; and the samples each has given out for one second of input,
// the rest of the 48000 being held in its filter (SDL 2.26's audio stream, fed device-sized
// blocks, gives no more after a flush: it drops about 1% of them, hence its noise).
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <samplerate.h>
#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr double inRate = 49716;
constexpr double outRate = 48000;
constexpr std::size_t chunk = 1061;  // input for about one 1024-sample device buffer

class Converter {
 public:
  virtual ~Converter() = default;
  virtual void process(const int16_t* in, std::size_t n, std::vector<int16_t>& out) = 0;
};

class Soxr : public Converter {
 public:
  explicit Soxr(unsigned long recipe) {
    const soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
    const soxr_quality_spec_t q = soxr_quality_spec(recipe, 0);
    soxr_ = soxr_create(inRate, outRate, 1, nullptr, &io, &q, nullptr);
  }
  ~Soxr() override { soxr_delete(soxr_); }
  void process(const int16_t* in, std::size_t n, std::vector<int16_t>& out) override {
    int16_t buffer[4096];
    std::size_t done = 0, made = 0;
    soxr_process(soxr_, in, n, &done, buffer, 4096, &made);
    out.insert(out.end(), buffer, buffer + made);
  }

 private:
  soxr_t soxr_;
};

class SdlStream : public Converter {
 public:
  SdlStream() { stream_ = SDL_NewAudioStream(AUDIO_S16SYS, 1, 49716, AUDIO_S16SYS, 1, 48000); }
  ~SdlStream() override { SDL_FreeAudioStream(stream_); }
  void process(const int16_t* in, std::size_t n, std::vector<int16_t>& out) override {
    SDL_AudioStreamPut(stream_, in, static_cast<int>(n * 2));
    int16_t buffer[4096];
    const int got = SDL_AudioStreamGet(stream_, buffer, sizeof buffer);
    if (got > 0) out.insert(out.end(), buffer, buffer + got / 2);
  }

 private:
  SDL_AudioStream* stream_;
};

class Libsamplerate : public Converter {
 public:
  explicit Libsamplerate(int type) : src_(src_new(type, 1, &error_)) {}
  ~Libsamplerate() override { src_delete(src_); }
  void process(const int16_t* in, std::size_t n, std::vector<int16_t>& out) override {
    float fin[chunk], fout[4096];
    src_short_to_float_array(in, fin, static_cast<int>(n));
    SRC_DATA d{};
    d.data_in = fin;
    d.input_frames = static_cast<long>(n);
    d.data_out = fout;
    d.output_frames = 4096;
    d.src_ratio = outRate / inRate;
    src_process(src_, &d);
    short s[4096];
    src_float_to_short_array(fout, s, static_cast<int>(d.output_frames_gen));
    out.insert(out.end(), s, s + d.output_frames_gen);
  }

 private:
  int error_ = 0;
  SRC_STATE* src_;
};

struct Method {
  const char* name;
  std::function<std::unique_ptr<Converter>()> make;
};

const std::vector<Method>& methods() {
  static const std::vector<Method> list = {
      {"soxr_quick", [] { return std::make_unique<Soxr>(SOXR_QQ); }},
      {"soxr_low", [] { return std::make_unique<Soxr>(SOXR_LQ); }},
      {"soxr_medium", [] { return std::make_unique<Soxr>(SOXR_MQ); }},
      {"soxr_high", [] { return std::make_unique<Soxr>(SOXR_HQ); }},
      {"soxr_very_high", [] { return std::make_unique<Soxr>(SOXR_VHQ); }},
      {"sdl_audiostream", [] { return std::make_unique<SdlStream>(); }},
      {"src_linear", [] { return std::make_unique<Libsamplerate>(SRC_LINEAR); }},
      {"src_sinc_fastest", [] { return std::make_unique<Libsamplerate>(SRC_SINC_FASTEST); }},
      {"src_sinc_medium", [] { return std::make_unique<Libsamplerate>(SRC_SINC_MEDIUM_QUALITY); }},
      {"src_sinc_best", [] { return std::make_unique<Libsamplerate>(SRC_SINC_BEST_QUALITY); }},
  };
  return list;
}

std::vector<int16_t> tone(double hz, double seconds, double amplitude) {
  std::vector<int16_t> s(static_cast<std::size_t>(inRate * seconds));
  for (std::size_t i = 0; i < s.size(); ++i)
    s[i] = static_cast<int16_t>(
        std::lround(amplitude * std::sin(2 * std::numbers::pi * hz * i / inRate)));
  return s;
}

std::vector<int16_t> convert(Converter& c, const std::vector<int16_t>& in) {
  std::vector<int16_t> out;
  for (std::size_t at = 0; at < in.size(); at += chunk)
    c.process(in.data() + at, std::min(chunk, in.size() - at), out);
  return out;
}

double rms(const int16_t* s, std::size_t n) {
  double sum = 0;
  for (std::size_t i = 0; i < n; ++i) sum += static_cast<double>(s[i]) * s[i];
  return std::sqrt(sum / n);
}

// The settled middle of a converted tone: past the filter's start.
std::pair<const int16_t*, std::size_t> middle(const std::vector<int16_t>& out) {
  const std::size_t skip = out.size() / 4;
  return {out.data() + skip, out.size() / 2};
}

// Power of the aliased tone against the tone put in: what leaks through the stop band.
double stopBandDb(const Method& m) {
  const std::vector<int16_t> in = tone(24300, 1, 16000);  // above 24 kHz: not representable
  auto c = m.make();
  const std::vector<int16_t> out = convert(*c, in);
  const auto [p, n] = middle(out);
  return 20 * std::log10(std::max(rms(p, n), 1e-3) / rms(in.data(), in.size()));
}

// Everything that is not the 1 kHz tone, against the tone: the residual after a least-squares
// fit of a 1 kHz sine of any phase, so that each method's delay does not count.
double passBandNoiseDb(const Method& m) {
  const std::vector<int16_t> in = tone(1000, 1, 16000);
  auto c = m.make();
  const std::vector<int16_t> out = convert(*c, in);
  const auto [p, n] = middle(out);
  double cc = 0, ss = 0, cs = 0, pc = 0, ps = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double w = 2 * std::numbers::pi * 1000 * i / outRate;
    const double co = std::cos(w), si = std::sin(w);
    cc += co * co;
    ss += si * si;
    cs += co * si;
    pc += p[i] * co;
    ps += p[i] * si;
  }
  const double det = cc * ss - cs * cs;
  const double a = (pc * ss - ps * cs) / det, b = (ps * cc - pc * cs) / det;
  double rest = 0, fitted = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double w = 2 * std::numbers::pi * 1000 * i / outRate;
    const double f = a * std::cos(w) + b * std::sin(w);
    rest += (p[i] - f) * (p[i] - f);
    fitted += f * f;
  }
  return 10 * std::log10(std::max(rest, 1e-9) / fitted);
}

void resample(benchmark::State& state, const Method& m) {
  // Music-like input: a few tones at once.
  std::vector<int16_t> in = tone(137.7, 1, 6000);
  const std::vector<int16_t> b = tone(550.8, 1, 3000), c = tone(2203, 1, 1500);
  for (std::size_t i = 0; i < in.size(); ++i) in[i] = static_cast<int16_t>(in[i] + b[i] + c[i]);
  auto converter = m.make();
  std::vector<int16_t> out;
  out.reserve(in.size() * 2);
  int64_t seconds = 0;
  for (auto _ : state) {
    out.clear();
    for (std::size_t at = 0; at < in.size(); at += chunk)
      converter->process(in.data() + at, std::min(chunk, in.size() - at), out);
    benchmark::DoNotOptimize(out.data());
    ++seconds;
  }
  state.counters["x_realtime"] =
      benchmark::Counter(static_cast<double>(seconds), benchmark::Counter::kIsRate);
  state.counters["stop_band_dB"] = stopBandDb(m);
  state.counters["pass_band_noise_dB"] = passBandNoiseDb(m);
  auto fresh = m.make();
  state.counters["samples_per_s"] = static_cast<double>(convert(*fresh, in).size());
}

const bool registered = [] {
  for (const Method& m : methods())
    benchmark::RegisterBenchmark((std::string("Resample/") + m.name).c_str(), resample, m)
        ->Unit(benchmark::kMicrosecond);
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
