// OPL renderers on AdPlug's emulators, rendering in blocks straight into the caller's buffer.
#include "hosts/common/sound/opl_renderer.h"

#include <adplug/emuopl.h>
#include <adplug/kemuopl.h>
#include <adplug/nemuopl.h>
#include <adplug/temuopl.h>
#include <adplug/wemuopl.h>

#include "hosts/common/sound/adplug_chips.h"

#include <algorithm>
#include <array>

#include "hosts/common/time/machine_time.h"

namespace hosts {
namespace {

// What the game knows of each of AdPlug's emulators.
struct AdplugKind {
  const char* name;
  // Nuked renders stereo (an OPL3 with both outputs on, as an OPL2 program leaves them); the
  // others mono.
  bool stereo;
  // Synthesises at any rate asked, each chip on its own; the others always run at the chip's
  // rate. Nuked given another rate would interpolate its own samples linearly; at the chip's
  // rate it gives them as the chip makes them, for a resampler of the host's choice. Woody's
  // and Ken's emulators keep their rate's tables in the library's globals, shared by every chip
  // of theirs in the process: a second chip at another rate (a WAV's, at the chip's rate) would
  // retune the first's next notes.
  bool anyRate;
  // How far right the samples are shifted to play at the level of the others, so that --opl
  // changes the sound's character and never its loudness: the Satoh core's wrapper and Ken's
  // emulator put out twice the amplitude of the rest (6 dB louder) on the same writes.
  int levelShift;
  std::unique_ptr<Copl> (*make)(int rateHz);
};

// Every chip is made, written and rendered on the main flow (the desktop's sound device only
// copies finished samples), so the emulators that keep a chip's state in the library's globals
// (MAME's and Satoh's cores the chip being rendered, Woody's its rate's tables, Ken's
// everything) need no lock: two of their chips never run at once.
const AdplugKind* findAdplugKind(const std::string& name) {
  static const AdplugKind kinds[] = {
      {"nuked", true, false, 0,
       [](int rate) -> std::unique_ptr<Copl> { return std::make_unique<CNemuopl>(rate); }},
      {"mame", false, true, 0,
       [](int rate) -> std::unique_ptr<Copl> {
         return std::make_unique<CEmuopl>(rate, true, false);
       }},
      {"satoh", false, true, 1,
       [](int rate) -> std::unique_ptr<Copl> {
         return std::make_unique<CTemuopl>(rate, true, false);
       }},
      {"woody", false, false, 0,
       [](int rate) -> std::unique_ptr<Copl> {
         return std::make_unique<CWemuopl>(rate, true, false);
       }},
      {"ken", false, false, 1,
       [](int rate) -> std::unique_ptr<Copl> {
         return std::make_unique<CKemuopl>(rate, true, false);
       }},
  };
  for (const AdplugKind& k : kinds)
    if (name == k.name) return &k;
  return nullptr;
}

// A chip of `kind` set up, at `rateHz` where it synthesises at any rate, else at the chip's
// rate, which `rateHz` is then set to.
std::unique_ptr<Copl> makeChip(const AdplugKind& kind, uint32_t& rateHz) {
  if (!kind.anyRate) rateHz = oplChipRateHz;
  std::unique_ptr<Copl> chip = kind.make(static_cast<int>(rateHz));
  chip->init();
  return chip;
}

// Renders in blocks, mono chips straight into the caller's buffer.
class AdplugRenderer : public OplRenderer {
 public:
  AdplugRenderer(std::unique_ptr<Copl> chip, uint32_t rateHz, const AdplugKind& kind)
      : chip_(std::move(chip)), rateHz_(rateHz), kind_(kind) {}
  uint32_t sampleRateHz() const override { return rateHz_; }
  void write(uint8_t reg, uint8_t value) override { chip_->write(reg, value); }
  void render(int16_t* samples, std::size_t count) override {
    while (count > 0) {
      const std::size_t n = std::min(count, blockSamples);
      if (kind_.stereo) {
        chip_->update(pairs_.data(), static_cast<int>(n));
        for (std::size_t i = 0; i < n; ++i)
          samples[i] = static_cast<int16_t>((pairs_[2 * i] + pairs_[2 * i + 1]) / 2);
      } else {
        chip_->update(samples, static_cast<int>(n));
        for (std::size_t i = 0; kind_.levelShift > 0 && i < n; ++i)
          samples[i] = static_cast<int16_t>(samples[i] >> kind_.levelShift);
      }
      samples += n;
      count -= n;
    }
  }

 private:
  static constexpr std::size_t blockSamples = 512;
  std::unique_ptr<Copl> chip_;
  uint32_t rateHz_;
  const AdplugKind& kind_;
  std::array<short, 2 * blockSamples> pairs_{};
};

}  // namespace

std::unique_ptr<Copl> makeAdplugChip(const std::string& name, bool& stereo, uint32_t& rateHz) {
  const AdplugKind* kind = findAdplugKind(name);
  stereo = kind && kind->stereo;
  return kind ? makeChip(*kind, rateHz) : nullptr;
}

SilentOplRenderer::SilentOplRenderer(uint32_t rateHz) : rateHz_(rateHz) {}

void SilentOplRenderer::render(int16_t* samples, std::size_t count) {
  std::fill(samples, samples + count, int16_t{0});
}

const std::vector<OplEmulator>& oplEmulators() {
  static const std::vector<OplEmulator> list = {
      {"nuked", "Nuked OPL3, cycle-accurate (the default)"},
      {"mame", "the MAME-derived FM OPL core, in AdPlug's dual-chip wrapper"},
      {"satoh", "Tatsuyuki Satoh's FM OPL core, the original single-chip wrapper"},
      {"woody", "the Woody OPL core"},
      // Its envelope code reads each float as a `long`: 8 bytes on 64-bit Linux, the float and
      // the field after it, and 4 on Windows, the float alone. So it ends most notes at once
      // on Linux and plays them on Windows; both builds take the library as it is.
      {"ken",
       "Ken Silverman's emulator; drops most notes on Linux, where its long has 8 bytes, "
       "not Windows' 4"},
      {"none", "silence"},
  };
  return list;
}

std::unique_ptr<OplRenderer> makeOplRenderer(const std::string& name, uint32_t rateHz) {
  if (const AdplugKind* kind = findAdplugKind(name)) {
    std::unique_ptr<Copl> chip = makeChip(*kind, rateHz);
    return std::make_unique<AdplugRenderer>(std::move(chip), rateHz, *kind);
  }
  if (name == "none") return std::make_unique<SilentOplRenderer>(rateHz);
  std::string names;
  for (const OplEmulator& e : oplEmulators())
    names += std::string(names.empty() ? "" : ", ") + e.name;
  throw UnknownOplEmulator("no OPL emulator \"" + name + "\"; there are: " + names);
}

}  // namespace hosts
