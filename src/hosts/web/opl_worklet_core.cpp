// The synthesiser inside the page's audio worklet: AdPlug's Nuked OPL3 as the desktop uses
// it, behind four plain exports, in a module that needs nothing from its host.
#include <cstdint>

#include "nemuopl.h"

namespace {

constexpr int maxSamples = 1024;  // more than one render quantum of the worklet

CNemuopl* chip = nullptr;
int16_t stereo[2 * maxSamples];
int16_t mono[maxSamples];

}  // namespace

extern "C" {

// A chip fresh from reset, sounding at `rateHz` (the chip's own 49716, or the page's rate).
void opl_reset(int rateHz) {
  delete chip;
  chip = new CNemuopl(rateHz);
}

void opl_write(int reg, int value) {
  if (chip) chip->write(reg, value);
}

// Renders `count` samples (at most 1024) into the buffer opl_samples points at.
void opl_render(int count) {
  if (!chip || count <= 0) return;
  if (count > maxSamples) count = maxSamples;
  chip->update(stereo, count);
  // An OPL2 sounds the same on both sides: the left one is the mono signal.
  for (int i = 0; i < count; ++i) mono[i] = stereo[2 * i];
}

int16_t* opl_samples() {
  return mono;
}

}  // extern "C"
