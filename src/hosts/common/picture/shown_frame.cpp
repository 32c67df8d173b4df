// Video memory as every host shows it.
#include "hosts/common/picture/shown_frame.h"

namespace hosts {

// Compares the VGA's mode and DAC with those kept from the last call, and converts colours only
// when the DAC differs.
bool ShownFrame::update(const platform::Vga& vga) {
  const bool graphics = vga.mode() == platform::Vga::graphicsMode;
  // Without taken_, a first DAC equal to the zeroed dac_ would count as unchanged.
  const bool dacChanged = !taken_ || vga.dac() != dac_;
  if (!dacChanged && graphics == graphics_) return false;
  taken_ = true;
  graphics_ = graphics;
  if (dacChanged) {
    dac_ = vga.dac();
    for (int i = 0; i < platform::Vga::dacEntries; ++i) {
      colours_[i] = {platform::widenDac(dac_[3 * i]), platform::widenDac(dac_[3 * i + 1]),
                     platform::widenDac(dac_[3 * i + 2])};
    }
  }
  return true;
}

}  // namespace hosts
