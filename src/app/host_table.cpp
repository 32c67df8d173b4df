// The desktop build's hosts: headless, and a window with sound.
#include "app/host_table.h"

#include <cstdlib>
#include <string>
#include <utility>

#include "hosts/common/sound/opl_renderer.h"
#include "hosts/headless/headless_host.h"
#include "hosts/sdl/sdl_host.h"

namespace app {
namespace {

std::unique_ptr<platform::Host> makeHeadless(HostRequest request) {
  const CommandLine& cl = request.commandLine;
  // A replay without --frames ends a while after its last event (see replayEndSeconds).
  uint32_t endTick = 0;
  if (request.replay && cl.lastFrame == 0) {
    const uint32_t last = request.replay->events.empty() ? 0 : request.replay->events.back().tick;
    endTick = last + static_cast<uint32_t>(replayEndSeconds) * 100;  // at 100 ticks a second
  }
  return std::make_unique<hosts::HeadlessHost>(
      request.replay ? std::move(*request.replay) : hosts::Recording{}, &request.quitSignals,
      endTick);
}

std::unique_ptr<platform::Host> makeWindow(HostRequest request) {
  const CommandLine& cl = request.commandLine;
  hosts::SdlHostOptions options{.scale = cl.scale,
                                .fullscreen = cl.fullscreen,
                                .aspect = cl.aspect,
                                .replay = std::move(request.replay),
                                .renderer = {},
                                .rendererEmulator = {},
                                .volumePercent = cl.volumePercent,
                                .quit = &request.quitSignals};
  // TARNBEL_SOUND_PATH_ONLY=1 plays zeros through the path the emulator's sound takes (at its
  // rate, with the resampler where it needs one), and opens the sound device for "none" too:
  // what the sound costs without an emulator, for the benchmark.
  const char* pathOnlySetting = std::getenv("TARNBEL_SOUND_PATH_ONLY");
  const bool pathOnly = pathOnlySetting && std::string(pathOnlySetting) == "1";
  if (!pathOnly) options.rendererEmulator = cl.oplEmulator;
  if (!cl.mute && (cl.oplEmulator != "none" || pathOnly))
    options.renderer = [name = cl.oplEmulator,
                        pathOnly](uint32_t deviceRateHz) -> std::unique_ptr<hosts::OplRenderer> {
      std::unique_ptr<hosts::OplRenderer> renderer = hosts::makeOplRenderer(name, deviceRateHz);
      if (pathOnly) return std::make_unique<hosts::SilentOplRenderer>(renderer->sampleRateHz());
      return renderer;
    };
  try {
    return std::make_unique<hosts::SdlHost>(std::move(options));
  } catch (const hosts::SdlError& e) {
    throw HostUnavailable(std::string(e.what()) + " (--headless runs without one)");
  }
}

constexpr HostRow rows[] = {
    {.name = "window", .make = makeWindow, .devicesLeftOpen = hosts::devicesLeftOpen},
    {.name = "headless", .make = makeHeadless, .devicesLeftOpen = nullptr},
};

}  // namespace

std::span<const HostRow> hostTable() {
  return rows;
}

const HostRow* findHost(std::string_view name) {
  for (const HostRow& row : rows)
    if (name == row.name) return &row;
  return nullptr;
}

bool devicesLeftOpen() {
  for (const HostRow& row : rows)
    if (row.devicesLeftOpen && row.devicesLeftOpen()) return true;
  return false;
}

}  // namespace app
