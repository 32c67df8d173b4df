// Readers of the sound files the game writes, and a pitch measurement, for tests.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace testing_support {

struct Wav {
  uint16_t format = 0;
  uint16_t channels = 0;
  uint32_t rateHz = 0;
  uint16_t bitsPerSample = 0;
  std::vector<int16_t> samples;
};

// A RIFF WAV of 16-bit PCM. Throws std::runtime_error for anything else.
Wav readWav(const std::string& path);
// Raw 16-bit little-endian mono samples (what SDL's disk audio driver writes).
std::vector<int16_t> readRawSamples(const std::string& path);

struct Vgm {
  uint32_t version = 0;
  uint32_t ym3812ClockHz = 0;
  uint32_t totalSamples = 0;
  struct Write {
    uint64_t sample = 0;  // 44100 Hz samples from the start
    uint8_t reg = 0;
    uint8_t value = 0;
    friend bool operator==(const Write&, const Write&) = default;
  };
  std::vector<Write> writes;
  uint64_t endSample = 0;        // where the end command came
  std::vector<std::string> gd3;  // the tag's texts, ASCII
};

// A VGM file with YM3812 writes and waits only. Throws std::runtime_error for anything else,
// including offsets in the header that do not match the file.
Vgm readVgm(const std::string& path);

// The frequency, between `lowHz` and `highHz`, at which the Hann-windowed spectrum of
// `samples` peaks, to a hundredth of a hertz.
double peakFrequencyHz(std::span<const int16_t> samples, double rateHz, double lowHz,
                       double highHz);
// How far `hz` is from `referenceHz`, in cents.
double cents(double hz, double referenceHz);

}  // namespace testing_support
