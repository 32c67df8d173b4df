// WAV, OPL log and VGM writers.
#include "hosts/common/sound/sound_files.h"

#include <algorithm>
#include <cstdio>

#include "core/bytes.h"
#include "hosts/common/time/machine_time.h"

namespace hosts {
namespace {

using core::append16;
using core::poke16;

void set32(uint8_t* at, uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Sizes in a RIFF or VGM header are 32 bits; a longer run keeps the largest that fits.
uint32_t clamp32(uint64_t v) {
  return static_cast<uint32_t>(std::min<uint64_t>(v, UINT32_MAX));
}

// A four-character tag of a RIFF or VGM header, without its string's end.
void setTag(uint8_t* at, const char (&tag)[5]) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(tag[i]);
}

constexpr std::size_t wavHeaderBytes = 44;

std::array<uint8_t, wavHeaderBytes> wavHeader(uint64_t dataBytes) {
  std::array<uint8_t, wavHeaderBytes> h{};
  uint8_t* p = h.data();
  setTag(p, "RIFF");
  set32(p + 4, clamp32(36 + dataBytes));
  setTag(p + 8, "WAVE");
  setTag(p + 12, "fmt ");
  set32(p + 16, 16);
  poke16(p + 20, 1);  // PCM
  poke16(p + 22, 1);  // mono
  set32(p + 24, oplChipRateHz);
  set32(p + 28, oplChipRateHz * 2);  // bytes a second
  poke16(p + 32, 2);                 // bytes a frame
  poke16(p + 34, 16);                // bits a sample
  setTag(p + 36, "data");
  set32(p + 40, clamp32(dataBytes));
  return h;
}

// A GD3 string: UTF-16LE, ended by a zero character. The texts here are ASCII.
void gd3String(std::vector<uint8_t>& out, const char* text) {
  for (const char* c = text; *c; ++c) append16(out, static_cast<uint8_t>(*c));
  append16(out, 0);
}

}  // namespace

WavWriter::WavWriter(const std::string& path, std::unique_ptr<OplRenderer> renderer)
    : file_(path), renderer_(std::move(renderer)) {
  const auto header = wavHeader(0);
  file_.write(header.data(), header.size());
}

WavWriter::WavWriter(const std::string& path, SharedOplSamples& shared)
    : file_(path), shared_(&shared) {
  const auto header = wavHeader(0);
  file_.write(header.data(), header.size());
  shared.shareOpl([this](const int16_t* samples, std::size_t count) { append(samples, count); });
}

WavWriter::~WavWriter() {
  if (shared_) shared_->stopSharingOpl();
}

void WavWriter::append(const int16_t* samples, std::size_t count) {
  while (count > 0) {
    const std::size_t n = std::min(count, block_.size());
    // The samples in the file's little-endian order.
    uint8_t bytes[sizeof block_];
    for (std::size_t i = 0; i < n; ++i) {
      const uint16_t v = static_cast<uint16_t>(samples[i]);
      bytes[2 * i] = static_cast<uint8_t>(v);
      bytes[2 * i + 1] = static_cast<uint8_t>(v >> 8);
    }
    file_.write(bytes, 2 * n);
    rendered_ += n;
    samples += n;
    count -= n;
  }
}

void WavWriter::renderTo(uint64_t sample) {
  while (rendered_ < sample) {
    const std::size_t n =
        static_cast<std::size_t>(std::min<uint64_t>(sample - rendered_, block_.size()));
    renderer_->render(block_.data(), n);
    append(block_.data(), n);
  }
}

void WavWriter::write(const platform::OplWrite& write) {
  if (shared_) return;  // the host's chip has it
  renderTo(sampleAt(write.clocks, oplChipRateHz));
  renderer_->write(write.reg, write.value);
}

void WavWriter::finish(uint64_t endClocks) {
  const uint64_t end = sampleAt(endClocks, oplChipRateHz);
  if (shared_) {
    shared_->renderOplTo(endClocks);
    shared_->stopSharingOpl();
    shared_ = nullptr;
    // The host has made every sample to the end; any it could not make are silence.
    block_.fill(0);
    while (rendered_ < end)
      append(block_.data(),
             static_cast<std::size_t>(std::min<uint64_t>(end - rendered_, block_.size())));
  } else {
    renderTo(end);
  }
  const auto header = wavHeader(2 * rendered_);
  file_.writeAt(0, header.data(), header.size());
  file_.commit();
}

void OplLogWriter::write(const platform::OplWrite& write) {
  char line[32];
  const int n =
      std::snprintf(line, sizeof line, "%u %02X %02X\n", write.tick, write.reg, write.value);
  file_.write(line, static_cast<std::size_t>(n));
}

VgmWriter::VgmWriter(const std::string& path) : file_(path) {
  const std::vector<uint8_t> header(headerBytes, 0);
  file_.write(header.data(), header.size());
}

void VgmWriter::waitTo(uint64_t sample) {
  while (position_ < sample) {
    const uint64_t gap = sample - position_;
    uint8_t cmd[3];
    std::size_t n = 0;
    uint64_t step = 0;
    if (gap <= 16) {
      cmd[0] = static_cast<uint8_t>(0x70 + gap - 1);  // short wait of 1 to 16 samples
      n = 1;
      step = gap;
    } else if (gap == 735) {
      cmd[0] = 0x62;  // a 60th of a second
      n = 1;
      step = 735;
    } else if (gap == 882) {
      cmd[0] = 0x63;  // a 50th of a second
      n = 1;
      step = 882;
    } else {
      step = std::min<uint64_t>(gap, 65535);
      cmd[0] = 0x61;
      cmd[1] = static_cast<uint8_t>(step);
      cmd[2] = static_cast<uint8_t>(step >> 8);
      n = 3;
    }
    file_.write(cmd, n);
    position_ += step;
  }
}

void VgmWriter::write(const platform::OplWrite& write) {
  // Waits from the absolute sample of each stamp, so that no rounding adds up over a run.
  waitTo(sampleAt(write.clocks, vgmRateHz));
  const uint8_t cmd[3] = {0x5A, write.reg, write.value};  // YM3812 register write
  file_.write(cmd, sizeof cmd);
}

void VgmWriter::finish(uint64_t endClocks) {
  waitTo(sampleAt(endClocks, vgmRateHz));
  const uint8_t end = 0x66;
  file_.write(&end, 1);
  const uint64_t gd3Offset = file_.size();
  std::vector<uint8_t> texts;
  gd3String(texts, "Tarnbel");        // track
  gd3String(texts, "");               // track, Japanese
  gd3String(texts, "Tarnbel");        // game
  gd3String(texts, "");               // game, Japanese
  gd3String(texts, "PC with OPL2");   // system
  gd3String(texts, "");               // system, Japanese
  gd3String(texts, "");               // author
  gd3String(texts, "");               // author, Japanese
  gd3String(texts, "");               // release date
  gd3String(texts, "tarnbel --vgm");  // converted by
  gd3String(texts, "The music of one run of the game.");
  uint8_t gd3[12] = {'G', 'd', '3', ' '};
  set32(gd3 + 4, 0x100);
  set32(gd3 + 8, static_cast<uint32_t>(texts.size()));
  file_.write(gd3, sizeof gd3);
  file_.write(texts.data(), texts.size());

  uint8_t header[headerBytes] = {'V', 'g', 'm', ' '};
  set32(header + 0x04, clamp32(file_.size() - 0x04));  // end of file, from 0x04
  set32(header + 0x08, 0x151);                         // version 1.51
  set32(header + 0x14, clamp32(gd3Offset - 0x14));     // GD3 tag, from 0x14
  set32(header + 0x18, clamp32(position_));            // total samples
  set32(header + 0x34, headerBytes - 0x34);            // data start, from 0x34
  set32(header + 0x50, ym3812ClockHz);
  file_.writeAt(0, header, sizeof header);
  file_.commit();
}

std::unique_ptr<WavWriter> makeWavWriter(const std::string& path, const std::string& emulator,
                                         SharedOplSamples* shared) {
  if (shared && shared->sharesOpl(emulator)) return std::make_unique<WavWriter>(path, *shared);
  return std::make_unique<WavWriter>(path, makeOplRenderer(emulator));
}

SoundRecorder::SoundRecorder(const SoundFilePaths& paths, const std::string& oplEmulator,
                             SharedOplSamples* shared) {
  if (!paths.wav.empty()) wav_ = makeWavWriter(paths.wav, oplEmulator, shared);
  if (!paths.oplLog.empty()) log_.emplace(paths.oplLog);
  if (!paths.vgm.empty()) vgm_.emplace(paths.vgm);
}

void SoundRecorder::write(const platform::OplWrite& write) {
  if (wav_) wav_->write(write);
  if (log_) log_->write(write);
  if (vgm_) vgm_->write(write);
}

std::vector<files::OutputError> SoundRecorder::finish(uint64_t endClocks) {
  std::vector<files::OutputError> failed;
  auto complete = [&failed](auto&& done) {
    try {
      done();
    } catch (const files::OutputError& e) {
      failed.push_back(e);
    }
  };
  if (wav_) complete([&] { wav_->finish(endClocks); });
  if (log_) complete([&] { log_->finish(); });
  if (vgm_) complete([&] { vgm_->finish(endClocks); });
  return failed;
}

}  // namespace hosts
