// A run from the command line: the data folder, the host, the session on it, and what its end
// means.
#include "app/run.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>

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
    return std::make_unique<hosts::HeadlessHost>(replay ? std::move(*replay) : hosts::Recording{},
                                                 &quitSignals);
  }
  hosts::SdlHostOptions options{.scale = cl.scale,
                                .fullscreen = cl.fullscreen,
                                .aspect = cl.aspect,
                                .replay = std::move(replay),
                                .renderer = nullptr,
                                .volumePercent = cl.volumePercent,
                                .quit = &quitSignals};
  // TARNBEL_SOUND_PATH_ONLY=1 opens the sound device for "none" too and plays its zeros
  // through the whole path: what the sound costs without an emulator, for the benchmark.
  const char* pathOnly = std::getenv("TARNBEL_SOUND_PATH_ONLY");
  if (!cl.mute && (cl.oplEmulator != "none" || (pathOnly && std::string(pathOnly) == "1")))
    options.renderer = hosts::makeOplRenderer(cl.oplEmulator);
  return std::make_unique<hosts::SdlHost>(std::move(options));
}

// The size of the level file the program would have read, found as DOS finds names.
std::optional<uint64_t> levelFileSize(const std::string& folder) {
  std::error_code ec;
  const std::filesystem::path level = platform::resolveDosName(folder, driver::levelFileName);
  if (!std::filesystem::is_regular_file(level, ec)) return std::nullopt;
  const uint64_t size = std::filesystem::file_size(level, ec);
  if (ec) return std::nullopt;
  return size;
}

// What EDITOR.DAT in `folder` is when it is there but no regular file.
std::optional<std::string> levelFileKind(const std::string& folder) {
  std::error_code ec;
  const std::filesystem::path level = platform::resolveDosName(folder, driver::levelFileName);
  if (!std::filesystem::exists(std::filesystem::symlink_status(level, ec))) return std::nullopt;
  const std::filesystem::file_status st = std::filesystem::status(level, ec);
  if (std::filesystem::is_regular_file(st)) return std::nullopt;
  if (std::filesystem::is_directory(st)) return "a folder";
  if (std::filesystem::is_fifo(st)) return "a FIFO";
  if (std::filesystem::is_character_file(st) || std::filesystem::is_block_file(st))
    return "a device";
  return "not a regular file";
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
                                           .videoProgress = cl.headless,
                                           .screenshots = cl.screenshots},
                               .recordTo = nullptr,
                               .framePresented = nullptr};
  const SessionResult result = runSession(*host, options, out, err);
  if (result.programEnded) {
    // The program's own report is on standard output; what it means for this run follows.
    const ExitContext context{.code = result.programCode,
                              .fatal = result.fatal,
                              .errorAddress = result.errorAddress,
                              .dataDirectory = data.folder,
                              .dataDirectoryGiven = cl.dataDirectoryGiven,
                              .foldersTried = data.tried,
                              .levelFileKind = levelFileKind(data.folder),
                              .levelFileBytes = levelFileSize(data.folder),
                              .worldFault = result.worldFault};
    if (const std::optional<std::string> why = explainExit(context)) err << *why << "\n";
  }
  return result.code;
}

}  // namespace app
