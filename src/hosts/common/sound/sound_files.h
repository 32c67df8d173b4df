// The music of a run as files, made from the stamped writes alone, so that a run in the
// window and its headless replay write the same bytes: a WAV at the chip's rate, a text log
// of the register writes, and a VGM file for the common chip-music players.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "files/output_file.h"
#include "hosts/common/sound/opl_renderer.h"
#include "hosts/common/sound/shared_samples.h"
#include "platform/opl.h"

namespace hosts {

// 16-bit PCM mono at 49716 Hz; its first sample is machine time 0.
class WavWriter {
 public:
  // `renderer` must render at the chip's rate.
  WavWriter(const std::string& path, std::unique_ptr<OplRenderer> renderer);
  // The samples of the host's chip, which `shared` has said it shares for this emulator: the
  // same samples a renderer of its own would make of the same writes, made once. `shared`
  // must outlive the writer.
  WavWriter(const std::string& path, SharedOplSamples& shared);
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;
  void write(const platform::OplWrite& write);
  // Renders up to machine time `endClocks`, completes the header and puts the file in place.
  void finish(uint64_t endClocks);

 private:
  void renderTo(uint64_t sample);
  void append(const int16_t* samples, std::size_t count);

  files::OutputFile file_;
  std::unique_ptr<OplRenderer> renderer_;  // null when shared
  SharedOplSamples* shared_ = nullptr;
  uint64_t rendered_ = 0;
  std::array<int16_t, 4096> block_{};
};

// A WAV of emulator `emulator`: on the samples of `shared` when it shares them for that
// emulator (`shared` may be null), else on a renderer of its own.
std::unique_ptr<WavWriter> makeWavWriter(const std::string& path, const std::string& emulator,
                                         SharedOplSamples* shared);

// One line a write, "TICK RR VV": the tick in decimal, register and value in hexadecimal.
class OplLogWriter {
 public:
  explicit OplLogWriter(const std::string& path) : file_(path) {}
  void write(const platform::OplWrite& write);
  void finish() { file_.commit(); }

 private:
  files::OutputFile file_;
};

// VGM 1.51 for a YM3812 at 3579545 Hz, waits in 44100 Hz samples placed exactly from the
// stamps, with a GD3 tag.
class VgmWriter {
 public:
  static constexpr uint32_t vgmRateHz = 44100;
  static constexpr uint32_t ym3812ClockHz = 3579545;
  static constexpr uint32_t headerBytes = 0x80;

  explicit VgmWriter(const std::string& path);
  void write(const platform::OplWrite& write);
  void finish(uint64_t endClocks);

 private:
  void waitTo(uint64_t sample);

  files::OutputFile file_;
  uint64_t position_ = 0;  // in 44100 Hz samples
};

struct SoundFilePaths {
  std::string wav;
  std::string oplLog;
  std::string vgm;
  bool any() const { return !wav.empty() || !oplLog.empty() || !vgm.empty(); }
};

// Every file asked for, fed by a host with each write in order. Opening throws
// files::OutputError.
class SoundRecorder {
 public:
  // The WAV is rendered on the emulator named `oplEmulator` (see makeOplRenderer), or takes
  // the samples of `shared` (see makeWavWriter).
  SoundRecorder(const SoundFilePaths& paths, const std::string& oplEmulator,
                SharedOplSamples* shared = nullptr);
  void write(const platform::OplWrite& write);
  // Completes every file at machine time `endClocks`: the failure of each file that could not
  // be written, in the order wav, log, vgm; empty when all are in place.
  std::vector<files::OutputError> finish(uint64_t endClocks);

 private:
  std::unique_ptr<WavWriter> wav_;
  std::optional<OplLogWriter> log_;
  std::optional<VgmWriter> vgm_;
};

}  // namespace hosts
