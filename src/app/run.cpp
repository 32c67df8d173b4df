// Joining a host, the machine and the program for one run.
#include "app/run.h"

#include <csignal>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>

#include "app/data_folders.h"
#include "app/explain.h"
#include "app/output_checks.h"
#include "driver/program.h"
#include "files/output_file.h"
#include "hosts/common/opl_renderer.h"
#include "hosts/common/quit_signals.h"
#include "hosts/common/recording.h"
#include "hosts/common/recording_host.h"
#include "hosts/common/screenshot.h"
#include "hosts/common/sound_files.h"
#include "hosts/common/video_recorder.h"
#include "hosts/headless/headless_host.h"
#include "hosts/sdl/sdl_host.h"
#include "platform/dos.h"
#include "platform/machine.h"

namespace app {
namespace {

// The host for the run: the headless one, or a window.
std::unique_ptr<platform::Host> makeHost(const CommandLine& cl,
                                         std::optional<hosts::Recording> replay, hosts::OplTap tap,
                                         const hosts::QuitSignals& quitSignals) {
  if (cl.headless) {
    return std::make_unique<hosts::HeadlessHost>(replay ? std::move(*replay) : hosts::Recording{},
                                                 &quitSignals, std::move(tap));
  }
  hosts::SdlHostOptions options{.scale = cl.scale,
                                .fullscreen = cl.fullscreen,
                                .aspect = cl.aspect,
                                .replay = std::move(replay),
                                .renderer = nullptr,
                                .volumePercent = cl.volumePercent,
                                .tap = std::move(tap),
                                .quit = &quitSignals};
  if (!cl.mute && cl.oplEmulator != "none")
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

// An output the run writes through to its end, then commits; a failure is reported there.
void commit(files::OutputFile& file, std::ostream& err, bool& failed) {
  try {
    file.commit();
  } catch (const files::OutputError& e) {
    err << "tarnbel: " << e.what() << "\n";
    failed = true;
  }
}

}  // namespace

int run(const CommandLine& cl, std::ostream& out, std::ostream& err) {
  // Before any output exists: a Ctrl+C from here on ends the game as Escape does, so that
  // every output is completed or removed, and a file-size limit makes a write fail (and be
  // reported) instead of killing the game with its files half written.
  const hosts::QuitSignals quitSignals;
  std::signal(SIGXFSZ, SIG_IGN);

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

  // Every output is a temporary file beside its place until the end, the recording flushed at
  // every tick meanwhile so that a crash keeps what was played.
  std::unique_ptr<files::OutputFile> recordFile;
  std::unique_ptr<files::OutputFileBuf> recordBuf;
  std::unique_ptr<std::ostream> record;
  std::optional<hosts::SoundRecorder> sound;
  std::unique_ptr<hosts::VideoRecorder> video;
  try {
    if (!cl.recordPath.empty()) {
      recordFile = std::make_unique<files::OutputFile>(cl.recordPath);
      recordBuf = std::make_unique<files::OutputFileBuf>(*recordFile);
      record = std::make_unique<std::ostream>(recordBuf.get());
    }
    const hosts::SoundFilePaths soundPaths{cl.wavPath, cl.oplLogPath, cl.vgmPath};
    if (soundPaths.any()) sound.emplace(soundPaths, cl.oplEmulator);
    if (!cl.videoPath.empty()) {
      video = hosts::openVideoRecorder(cl.videoPath,
                                       hosts::VideoOptions{.scale = cl.scale > 0 ? cl.scale : 3,
                                                           .aspect = cl.aspect,
                                                           .oplEmulator = cl.oplEmulator});
    }
  } catch (const files::OutputError& e) {
    err << "tarnbel: " << e.what() << "\n";
    return 1;
  }
  hosts::OplTap tap;
  if (sound || video) {
    tap = [&sound, &video](const platform::OplWrite& w) {
      if (sound) sound->write(w);
      if (video) video->write(w);
    };
  }

  // The host outlives the machine and the program: the window closes and the sound stops
  // only after the exit handler and any error report have run.
  std::unique_ptr<platform::Host> host;
  try {
    host = makeHost(cl, std::move(replay), std::move(tap), quitSignals);
  } catch (const hosts::SdlError& e) {
    err << "tarnbel: " << e.what() << " (--headless runs without one)\n";
    return 1;
  }
  std::optional<hosts::RecordingHost> recorder;
  if (record) recorder.emplace(*host, *record);
  platform::Machine machine(recorder ? static_cast<platform::Host&>(*recorder) : *host,
                            {.currentDirectory = data.folder, .standardOutput = &out});

  bool outputFailed = false;
  uint32_t framesPresented = 0;
  driver::ProgramOptions options;
  options.lastFrame = cl.lastFrame;
  const bool showProgress = video && cl.headless;
  options.framePresented = [&](uint32_t frame) {
    framesPresented = frame;
    if (video) {
      try {
        video->frame(machine.vga(), machine.nowClocks());
      } catch (const files::OutputError& e) {
        err << "tarnbel: " << e.what() << "\n";
        outputFailed = true;
        video.reset();  // the clip is lost; the game plays on
        return;
      }
      // Headless recordings run as fast as the encoder: say how far they have got.
      if (showProgress && frame % 250 == 0) {
        err << "tarnbel: " << cl.videoPath << ": " << frame / 25 << " s recorded\n";
      }
    }
    for (const Screenshot& shot : cl.screenshots) {
      if (shot.frame != frame) continue;
      try {
        hosts::writeScreenshot(machine.vga(), shot.path);
      } catch (const files::OutputError& e) {
        err << "tarnbel: " << e.what() << "\n";
        outputFailed = true;
      }
    }
  };
  int code = 0;
  try {
    driver::Program program(machine, options);
    code = program.run();
    // The program's own report is on standard output; what it means for this run follows.
    const platform::Termination& end = machine.runtime().lastTermination();
    const ExitContext context{.code = code,
                              .fatal = end.fatal,
                              .errorAddress = end.errorAddress,
                              .dataDirectory = data.folder,
                              .dataDirectoryGiven = cl.dataDirectoryGiven,
                              .foldersTried = data.tried,
                              .levelFileKind = levelFileKind(data.folder),
                              .levelFileBytes = levelFileSize(data.folder)};
    if (const std::optional<std::string> why = explainExit(context)) {
      out.flush();
      err << *why << "\n";
    }
  } catch (const platform::MachineError& e) {
    // Outside the range of the program's own exit codes, which are DOS and runtime errors.
    err << "tarnbel: " << e.what() << "\n";
    code = 70;
  } catch (const std::exception& e) {
    // Anything else that escapes is a fault of ours; the host still closes in order.
    err << "tarnbel: internal error: " << e.what() << "\n";
    code = 70;
  }
  for (const Screenshot& shot : cl.screenshots) {
    if (shot.frame <= framesPresented) continue;
    err << "tarnbel: --screenshot " << shot.frame << ":" << shot.path
        << " was not written: the run ended after frame " << framesPresented << "\n";
    outputFailed = true;
  }
  // Each output is completed on its own, and each failure reported on a line of its own.
  if (video) {
    try {
      video->finish(machine.nowClocks());
    } catch (const files::OutputError& e) {
      err << "tarnbel: " << e.what() << "\n";
      outputFailed = true;
    }
  }
  if (sound) {
    for (const files::OutputError& e : sound->finish(machine.nowClocks())) {
      err << "tarnbel: " << e.what() << "\n";
      outputFailed = true;
    }
  }
  if (recordFile) commit(*recordFile, err, outputFailed);
  out.flush();
  if (!out) err << "tarnbel: standard output could not be written\n";
  if (code == 0 && outputFailed) code = 1;
  return code;
}

}  // namespace app
