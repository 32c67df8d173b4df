// The synthesiser inside the page's audio worklet: the hosts' OPL renderer on AdPlug's
// emulators, the same code the desktop renders with, behind plain exports, in a module that
// needs nothing from its host.
#include <cstdint>
#include <memory>

#include "hosts/common/sound/opl_renderer.h"
#include "hosts/common/time/machine_time.h"

namespace {

constexpr int maxSamples = 1024;  // more than the worklet asks for at once

std::unique_ptr<hosts::OplRenderer> renderer;
int16_t samples[maxSamples];

}  // namespace

extern "C" {

// The emulators the renderer can be made with, the default first.
int opl_emulator_count() {
  return static_cast<int>(hosts::oplEmulators().size());
}
const char* opl_emulator_name(int index) {
  return hosts::oplEmulators().at(static_cast<std::size_t>(index)).name;
}

// A chip fresh from reset on emulator `index`; returns its sample rate (the chip's own).
int opl_reset(int index) {
  renderer.reset();
  renderer = hosts::makeOplRenderer(opl_emulator_name(index));
  return static_cast<int>(renderer->sampleRateHz());
}

void opl_write(int reg, int value) {
  if (renderer) renderer->write(static_cast<uint8_t>(reg), static_cast<uint8_t>(value));
}

// Renders the next `count` samples (at most 1024) into the buffer opl_samples points at.
void opl_render(int count) {
  if (!renderer || count <= 0) return;
  renderer->render(samples, static_cast<std::size_t>(count < maxSamples ? count : maxSamples));
}

int16_t* opl_samples() {
  return samples;
}

// Machine time's clock, by which the page stamps the writes it sends.
uint32_t opl_pit_clock_hz() {
  return hosts::pitClockHz;
}

}  // extern "C"
