// WAV and VGM readers and the pitch measurement of the sound tests.
#include "support/sound.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>

namespace testing_support {
namespace {

// Loads whole files into memory and picks them apart by byte offset, and measures the pitch of
// samples. Both container readers check the tags first, then follow the sizes and offsets stored
// in the file, and throw where these disagree with its real length. Multi-byte fields go through
// one bounds-checked little-endian helper, so a truncated field ends in an exception. The pitch
// functions share nothing with the readers but the sample type.
std::vector<uint8_t> readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": cannot open");
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t le(const std::vector<uint8_t>& b, std::size_t at, int bytes) {
  if (at + bytes > b.size()) throw std::runtime_error("read past the end of the file");
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b[at + i];
  return v;
}

// Answers false rather than throwing when fewer than four bytes remain, so callers can probe at
// any offset.
bool tagAt(const std::vector<uint8_t>& b, std::size_t at, const char* tag) {
  return at + 4 <= b.size() && std::equal(tag, tag + 4, b.begin() + static_cast<long>(at));
}

}  // namespace

Wav readWav(const std::string& path) {
  const std::vector<uint8_t> b = readAll(path);
  if (!tagAt(b, 0, "RIFF") || !tagAt(b, 8, "WAVE")) throw std::runtime_error(path + ": not a WAV");
  if (le(b, 4, 4) != b.size() - 8) throw std::runtime_error(path + ": RIFF size is wrong");
  Wav wav;
  bool haveData = false;
  // Walks the chunks after the 12-byte RIFF header. Chunks other than "fmt " and "data" are
  // stepped over, and fewer than 8 bytes left over end the walk.
  for (std::size_t at = 12; at + 8 <= b.size();) {
    const uint32_t size = le(b, at + 4, 4);
    if (tagAt(b, at, "fmt ")) {
      wav.format = static_cast<uint16_t>(le(b, at + 8, 2));
      wav.channels = static_cast<uint16_t>(le(b, at + 10, 2));
      wav.rateHz = le(b, at + 12, 4);
      wav.bitsPerSample = static_cast<uint16_t>(le(b, at + 22, 2));
    } else if (tagAt(b, at, "data")) {
      if (at + 8 + size > b.size()) throw std::runtime_error(path + ": data runs past the end");
      for (uint32_t i = 0; i + 1 < size; i += 2)
        wav.samples.push_back(static_cast<int16_t>(le(b, at + 8 + i, 2)));
      haveData = true;
    }
    // Chunks are padded to an even length that their size field leaves out: a size of 5 advances 8
    // + 5 + 1 = 14 bytes.
    at += 8 + size + (size & 1);
  }
  // Checked after the walk, so the order of the two chunks doesn't matter. The channel count is
  // reported but not restricted; samples stay interleaved as stored.
  if (!haveData || wav.format != 1 || wav.bitsPerSample != 16)
    throw std::runtime_error(path + ": not 16-bit PCM");
  return wav;
}

std::vector<int16_t> readRawSamples(const std::string& path) {
  const std::vector<uint8_t> b = readAll(path);
  std::vector<int16_t> samples;
  // An odd last byte is dropped.
  for (std::size_t i = 0; i + 1 < b.size(); i += 2)
    samples.push_back(static_cast<int16_t>(b[i] | (b[i + 1] << 8)));
  return samples;
}

Vgm readVgm(const std::string& path) {
  const std::vector<uint8_t> b = readAll(path);
  if (!tagAt(b, 0, "Vgm ")) throw std::runtime_error(path + ": not a VGM file");
  Vgm vgm;
  // Header offsets count from the field that holds them, hence the added field position here and
  // below: 0x4C stored at 0x34 puts the first command at 0x80.
  if (le(b, 0x04, 4) + 4 != b.size()) throw std::runtime_error(path + ": end-of-file offset");
  vgm.version = le(b, 0x08, 4);
  vgm.totalSamples = le(b, 0x18, 4);
  vgm.ym3812ClockHz = le(b, 0x50, 4);
  const std::size_t gd3 = le(b, 0x14, 4) + 0x14;
  std::size_t at = le(b, 0x34, 4) + 0x34;
  // Running time in samples; waits advance it, and a write takes the value reached so far.
  uint64_t sample = 0;
  for (;;) {
    if (at >= b.size()) throw std::runtime_error(path + ": no end command");
    const uint8_t cmd = b[at];
    if (cmd == 0x5A) {
      vgm.writes.push_back({sample, b.at(at + 1), b.at(at + 2)});
      at += 3;
    } else if (cmd == 0x61) {
      sample += le(b, at + 1, 2);
      at += 3;
    } else if (cmd == 0x62 || cmd == 0x63) {
      // One frame at 60 Hz (44100 / 60 = 735) or at 50 Hz (44100 / 50 = 882).
      sample += cmd == 0x62 ? 735 : 882;
      ++at;
    } else if (cmd >= 0x70 && cmd <= 0x7F) {
      // The low four bits hold the wait less one: 0x70 waits 1 sample, 0x7F waits 16.
      sample += cmd - 0x70 + 1;
      ++at;
    } else if (cmd == 0x66) {
      // Steps past the end command so that `at` can be compared with the tag's offset below.
      ++at;
      break;
    } else {
      throw std::runtime_error(path + ": unexpected command " + std::to_string(cmd));
    }
  }
  vgm.endSample = sample;
  if (at != gd3 || !tagAt(b, gd3, "Gd3 "))
    throw std::runtime_error(path + ": no GD3 tag after the data");
  const std::size_t textEnd = gd3 + 12 + le(b, gd3 + 8, 4);
  if (textEnd != b.size()) throw std::runtime_error(path + ": GD3 length");
  std::string text;
  for (std::size_t i = gd3 + 12; i + 1 < textEnd; i += 2) {
    // Characters are 16 bits wide and a zero ends each text. Empty texts are kept, so positions in
    // the list match the tag's fields.
    const uint32_t c = le(b, i, 2);
    if (c == 0) {
      vgm.gd3.push_back(text);
      text.clear();
    } else {
      text.push_back(static_cast<char>(c));
    }
  }
  return vgm;
}

double peakFrequencyHz(std::span<const int16_t> samples, double rateHz, double lowHz,
                       double highHz) {
  const std::size_t n = samples.size();
  std::vector<double> windowed(n);
  for (std::size_t i = 0; i < n; ++i)
    windowed[i] = samples[i] * (0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / (n - 1)));
  // Power of a single frequency, by correlating with a cosine and a sine; hz need not fall on an
  // FFT bin.
  auto power = [&](double hz) {
    double re = 0, im = 0;
    const double w = 2 * std::numbers::pi * hz / rateHz;
    for (std::size_t i = 0; i < n; ++i) {
      re += windowed[i] * std::cos(w * i);
      im -= windowed[i] * std::sin(w * i);
    }
    return re * re + im * im;
  };
  // A coarse scan, then finer ones around the best.
  double best = lowHz;
  double step = 0.5;
  double from = lowHz, to = highHz;
  for (int pass = 0; pass < 3; ++pass) {
    // Starts below any real power, so the first frequency of each pass is taken.
    double bestPower = -1;
    for (double hz = from; hz <= to; hz += step) {
      const double p = power(hz);
      if (p > bestPower) {
        bestPower = p;
        best = hz;
      }
    }
    // Narrows to one step either side of the best. With 440.0 found at step 0.5, the next pass
    // covers 439.5 to 440.5 at 0.05, and the last runs at 0.005.
    from = best - step;
    to = best + step;
    step /= 10;
  }
  return best;
}

double cents(double hz, double referenceHz) {
  // An octave is 1200 cents, so 880 against 440 gives 1200; a lower pitch gives a negative result.
  return 1200 * std::log2(hz / referenceHz);
}

}  // namespace testing_support
