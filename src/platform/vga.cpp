// The VGA: the DAC's auto-incrementing index and the BIOS mode set.
#include "platform/vga.h"

#include <algorithm>

namespace platform {
namespace {

// The colours the BIOS loads on a mode set: the sixteen text colours, a grey scale, then
// 216 hues in three brightnesses and three saturations, and eight blacks.
Vga::Dac biosDefaultPalette() {
  Vga::Dac p{};
  for (int i = 0; i < 16; ++i) {
    const int intensity = (i & 8) ? 21 : 0;
    uint8_t r = static_cast<uint8_t>(((i & 4) ? 42 : 0) + intensity);
    uint8_t g = static_cast<uint8_t>(((i & 2) ? 42 : 0) + intensity);
    uint8_t b = static_cast<uint8_t>(((i & 1) ? 42 : 0) + intensity);
    if (i == 6) g = 21;  // brown, not dark yellow
    p[3 * i] = r;
    p[3 * i + 1] = g;
    p[3 * i + 2] = b;
  }
  const uint8_t greys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
  for (int i = 0; i < 16; ++i) std::fill_n(&p[3 * (16 + i)], 3, greys[i]);
  // Each block of 72 entries walks a hue wheel of 24 steps at three saturations.
  const int highs[3] = {63, 28, 16};
  const int lows[3][3] = {{0, 31, 45}, {0, 14, 20}, {0, 8, 11}};
  int entry = 32;
  for (int level = 0; level < 3; ++level) {
    for (int sat = 0; sat < 3; ++sat) {
      const int hi = highs[level];
      const int lo = lows[level][sat];
      const int span = hi - lo;
      for (int step = 0; step < 24; ++step) {
        const int phase = step / 4;
        const int frac = step % 4;
        const int rising = lo + span * frac / 4;
        const int falling = hi - span * frac / 4;
        int r = 0, g = 0, b = 0;
        switch (phase) {
          case 0:
            r = rising;
            g = lo;
            b = hi;
            break;
          case 1:
            r = hi;
            g = lo;
            b = falling;
            break;
          case 2:
            r = hi;
            g = rising;
            b = lo;
            break;
          case 3:
            r = falling;
            g = hi;
            b = lo;
            break;
          case 4:
            r = lo;
            g = hi;
            b = rising;
            break;
          default:
            r = lo;
            g = falling;
            b = hi;
            break;
        }
        p[3 * entry] = static_cast<uint8_t>(r);
        p[3 * entry + 1] = static_cast<uint8_t>(g);
        p[3 * entry + 2] = static_cast<uint8_t>(b);
        ++entry;
      }
    }
  }
  return p;  // entries 248 to 255 stay black
}

}  // namespace

Vga::Vga() : dac_(biosDefaultPalette()) {}

void Vga::setMode(uint8_t mode) {
  ++modeSets_;
  mode_ = mode & 0x7F;
  if (mode_ == graphicsMode) {
    if (!(mode & 0x80)) memory_.fill(0);  // bit 7 asks the BIOS to keep video memory
    dac_ = biosDefaultPalette();
  }
  writeIndex_ = readIndex_ = 0;
}

void Vga::writeDacIndex(uint8_t index) {
  writeIndex_ = static_cast<uint16_t>(index * 3);
}

void Vga::writeDacReadIndex(uint8_t index) {
  readIndex_ = static_cast<uint16_t>(index * 3);
}

void Vga::writeDacData(uint8_t value) {
  dac_[writeIndex_] = value & 63;  // the DAC keeps six bits
  writeIndex_ = static_cast<uint16_t>((writeIndex_ + 1) % dacBytes);
}

uint8_t Vga::readDacData() {
  const uint8_t v = dac_[readIndex_];
  readIndex_ = static_cast<uint16_t>((readIndex_ + 1) % dacBytes);
  return v;
}

}  // namespace platform
