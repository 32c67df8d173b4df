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
#include <mutex>

#include "hosts/common/time/machine_time.h"

namespace hosts {
namespace {

// How far right each emulator's samples are shifted to play at the level of the others, so
// that --opl changes the sound's character and never its loudness: the Satoh core's wrapper
// and Ken's emulator put out twice the amplitude of the rest (6 dB louder) on the same writes.
int levelShift(const std::string& name) {
  return name == "satoh" || name == "ken" ? 1 : 0;
}

// The lock of the emulators whose chips share state in the library's globals, so that two of
// their chips never run at once on two threads (a WAV's on the main flow beside the sound
// device's on the audio thread): MAME's and Satoh's cores keep the chip being rendered there
// and crash when two render together, Woody's emulator keeps its rate's tables there, Ken's
// everything. Nuked keeps all of a chip's state in the chip. Null for none.
std::mutex* sharedStateLock(const std::string& name) {
  static std::mutex mame, satoh, woody, ken;
  if (name == "mame") return &mame;
  if (name == "satoh") return &satoh;
  if (name == "woody") return &woody;
  if (name == "ken") return &ken;
  return nullptr;
}

// Nuked renders stereo (an OPL3 with both outputs on, as an OPL2 program leaves them); the
// others render mono straight into the caller's buffer.
class AdplugRenderer : public OplRenderer {
 public:
  AdplugRenderer(std::unique_ptr<Copl> chip, uint32_t rateHz, bool stereo, int shift,
                 std::mutex* shared)
      : chip_(std::move(chip)), rateHz_(rateHz), stereo_(stereo), shift_(shift), shared_(shared) {}
  ~AdplugRenderer() override {
    const auto lock = lockShared();
    chip_.reset();
  }
  uint32_t sampleRateHz() const override { return rateHz_; }
  void write(uint8_t reg, uint8_t value) override {
    const auto lock = lockShared();
    chip_->write(reg, value);
  }
  void render(int16_t* samples, std::size_t count) override {
    const auto lock = lockShared();
    while (count > 0) {
      const std::size_t n = std::min(count, blockSamples);
      if (stereo_) {
        chip_->update(pairs_.data(), static_cast<int>(n));
        for (std::size_t i = 0; i < n; ++i)
          samples[i] = static_cast<int16_t>((pairs_[2 * i] + pairs_[2 * i + 1]) / 2);
      } else {
        chip_->update(samples, static_cast<int>(n));
        for (std::size_t i = 0; shift_ > 0 && i < n; ++i)
          samples[i] = static_cast<int16_t>(samples[i] >> shift_);
      }
      samples += n;
      count -= n;
    }
  }

 private:
  static constexpr std::size_t blockSamples = 512;
  std::unique_lock<std::mutex> lockShared() const {
    return shared_ ? std::unique_lock<std::mutex>(*shared_) : std::unique_lock<std::mutex>();
  }

  std::unique_ptr<Copl> chip_;
  uint32_t rateHz_;
  bool stereo_;
  int shift_;
  std::mutex* shared_;
  std::array<short, 2 * blockSamples> pairs_{};
};

}  // namespace

std::unique_ptr<Copl> makeAdplugChip(const std::string& name, bool& stereo, uint32_t& rateHz) {
  std::unique_ptr<Copl> chip;
  stereo = false;
  // Nuked given another rate would interpolate its own samples linearly; at the chip's rate
  // it gives them as the chip makes them, for a resampler of the host's choice. Woody's and
  // Ken's emulators keep their rate's tables in the library's globals, shared by every chip of
  // theirs in the process: a second chip at another rate (a WAV's, at the chip's rate) would
  // retune the first's next notes. They run at the chip's rate too.
  if (name == "nuked" || name == "woody" || name == "ken") rateHz = oplChipRateHz;
  const int rate = static_cast<int>(rateHz);
  if (name == "nuked") {
    chip = std::make_unique<CNemuopl>(rate);
    stereo = true;
  } else if (name == "mame") {
    chip = std::make_unique<CEmuopl>(rate, true, false);
  } else if (name == "satoh") {
    chip = std::make_unique<CTemuopl>(rate, true, false);
  } else if (name == "woody") {
    chip = std::make_unique<CWemuopl>(rate, true, false);
  } else if (name == "ken") {
    chip = std::make_unique<CKemuopl>(rate, true, false);
  }
  if (chip) chip->init();
  return chip;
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
      {"ken", "Ken Silverman's emulator, faulty: drops most of the notes"},
      {"none", "silence"},
  };
  return list;
}

std::unique_ptr<OplRenderer> makeOplRenderer(const std::string& name, uint32_t rateHz) {
  bool stereo = false;
  std::mutex* shared = sharedStateLock(name);
  std::unique_ptr<Copl> chip;
  {
    // A chip's set-up fills the shared tables too.
    const auto lock =
        shared ? std::unique_lock<std::mutex>(*shared) : std::unique_lock<std::mutex>();
    chip = makeAdplugChip(name, stereo, rateHz);
  }
  if (chip)
    return std::make_unique<AdplugRenderer>(std::move(chip), rateHz, stereo, levelShift(name),
                                            shared);
  if (name == "none") return std::make_unique<SilentOplRenderer>(rateHz);
  std::string names;
  for (const OplEmulator& e : oplEmulators())
    names += std::string(names.empty() ? "" : ", ") + e.name;
  throw UnknownOplEmulator("no OPL emulator \"" + name + "\"; there are: " + names);
}

}  // namespace hosts
