// A run from the command line: the data folder, the host, the session on it, and what its end
// means.
#include "app/run.h"

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "app/data_folders.h"
#include "app/explain.h"
#include "app/output_checks.h"
#include "app/session.h"
#include "driver/program.h"
#include "files/system.h"
#include "hosts/common/input/quit_signals.h"
#include "hosts/common/input/recording.h"
#include "hosts/common/sound/opl_renderer.h"
#include "hosts/headless/headless_host.h"
#include "hosts/sdl/sdl_host.h"
#include "platform/dos.h"

namespace app {
namespace {

// The host for the run: the headless one, or a window.
std::unique_ptr<platform::Host> makeHost(const CommandLine& cl,
                                         std::optional<hosts::Recording> replay,
                                         const hosts::QuitSignals& quitSignals) {
  if (cl.headless) {
    // A replay without --frames ends a while after its last event (see replayEndSeconds).
    uint32_t endTick = 0;
    if (replay && cl.lastFrame == 0) {
      const uint32_t last = replay->events.empty() ? 0 : replay->events.back().tick;
      endTick = last + static_cast<uint32_t>(replayEndSeconds) * 100;  // at 100 ticks a second
    }
    return std::make_unique<hosts::HeadlessHost>(replay ? std::move(*replay) : hosts::Recording{},
                                                 &quitSignals, endTick);
  }
  hosts::SdlHostOptions options{.scale = cl.scale,
                                .fullscreen = cl.fullscreen,
                                .aspect = cl.aspect,
                                .replay = std::move(replay),
                                .renderer = {},
                                .volumePercent = cl.volumePercent,
                                .quit = &quitSignals};
  // TARNBEL_SOUND_PATH_ONLY=1 plays zeros through the path the emulator's sound takes (at its
  // rate, with the resampler where it needs one), and opens the sound device for "none" too:
  // what the sound costs without an emulator, for the benchmark.
  const char* pathOnlySetting = std::getenv("TARNBEL_SOUND_PATH_ONLY");
  const bool pathOnly = pathOnlySetting && std::string(pathOnlySetting) == "1";
  if (!cl.mute && (cl.oplEmulator != "none" || pathOnly))
    options.renderer = [name = cl.oplEmulator,
                        pathOnly](uint32_t deviceRateHz) -> std::unique_ptr<hosts::OplRenderer> {
      std::unique_ptr<hosts::OplRenderer> renderer = hosts::makeOplRenderer(name, deviceRateHz);
      if (pathOnly) return std::make_unique<hosts::SilentOplRenderer>(renderer->sampleRateHz());
      return renderer;
    };
  return std::make_unique<hosts::SdlHost>(std::move(options));
}

// The current folder's absolute name, "" when it cannot be known or put in a string.
std::string currentFolderName() {
  try {
    return std::filesystem::current_path().string();
  } catch (const std::exception&) {
    return "";
  }
}

}  // namespace

int run(const CommandLine& cl, std::ostream& out, std::ostream& err) {
  // Before any output exists: a Ctrl+C from here on ends the game as Escape does, so that
  // every output is completed or removed, and a file-size limit makes a write fail (and be
  // reported) instead of killing the game with its files half written.
  const hosts::QuitSignals quitSignals;
  files::keepFailedWritesAsErrors();

  std::optional<hosts::Recording> replay;
  if (!cl.replayPath.empty()) {
    try {
      replay = hosts::loadRecording(cl.replayPath);
    } catch (const hosts::RecordingError& e) {
      err << "tarnbel: " << e.what() << "\n";
      return 2;
    }
  }
  const DataChoice data = chooseDataFolder(
      environmentDataPlaces(cl.dataDirectoryGiven ? std::optional<std::string>(cl.dataDirectory)
                                                  : std::nullopt),
      holdsLevelFile);
  if (const std::optional<std::string> clash = clashingOutput(cl, data.folder)) {
    err << "tarnbel: " << *clash << "\n";
    return 2;
  }

  // The host outlives the session: the window closes and the sound stops only after the
  // exit handler, any error report and its explanation.
  std::unique_ptr<platform::Host> host;
  try {
    host = makeHost(cl, std::move(replay), quitSignals);
  } catch (const hosts::SdlError& e) {
    err << "tarnbel: " << e.what() << " (--headless runs without one)\n";
    return 1;
  }
  const SessionOptions options{.dataFolder = data.folder,
                               .lastFrame = cl.lastFrame,
                               .outputs = {.recordPath = cl.recordPath,
                                           .wavPath = cl.wavPath,
                                           .oplLogPath = cl.oplLogPath,
                                           .vgmPath = cl.vgmPath,
                                           .oplEmulator = cl.oplEmulator,
                                           .videoPath = cl.videoPath,
                                           .videoScale = cl.scale > 0 ? cl.scale : 3,
                                           .videoAspect = cl.aspect,
                                           .videoProgress = true,
                                           .screenshots = cl.screenshots},
                               .recordTo = nullptr,
                               .framePresented = nullptr};
  ExitContext context{.dataDirectory = data.folder,
                      .dataDirectoryGiven = cl.dataDirectoryGiven,
                      .foldersTried = data.tried};
  lookAtLevelFile(context);
  if (const std::optional<std::string> line = chosenFolderLine(data, currentFolderName()))
    err << *line << "\n";
  for (const std::string& warning : dataFileWarnings(context)) err << warning << "\n";
  const SessionResult result = runSession(*host, options, out, err);
  // The program's own report is on standard output; what it means for this run follows.
  if (const std::optional<std::string> why = explainSessionEnd(std::move(context), result))
    err << *why << "\n";
  return result.code;
}

}  // namespace app
