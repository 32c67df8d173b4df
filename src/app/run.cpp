// Joining a host, the machine and the program for one run.
#include "app/run.h"

#include <filesystem>

#include <fstream>
#include <memory>
#include <optional>
#include <ostream>

#include "app/data_folders.h"
#include "app/explain.h"
#include "driver/program.h"
#include "files/replace_file.h"
#include "hosts/common/opl_renderer.h"
#include "hosts/common/output_file.h"
#include "hosts/common/quit_signals.h"
#include "hosts/common/recording.h"
#include "hosts/common/recording_host.h"
#include "hosts/common/screenshot.h"
#include "hosts/common/sound_files.h"
#include "hosts/common/video_recorder.h"
#include "hosts/headless/headless_host.h"
#include "hosts/sdl/sdl_host.h"
#include "image/png.h"
#include "platform/dos.h"
#include "platform/machine.h"

namespace app {
namespace {

// The host for the run: the headless one, or a window.
std::unique_ptr<platform::Host> makeHost(const CommandLine& cl,
                                         std::optional<hosts::Recording> replay, hosts::OplTap tap,
                                         std::optional<hosts::QuitSignals>& quitSignals) {
  if (cl.headless) {
    quitSignals.emplace();  // the desktop host takes the signals itself
    return std::make_unique<hosts::HeadlessHost>(replay ? std::move(*replay) : hosts::Recording{},
                                                 &*quitSignals, std::move(tap));
  }
  hosts::SdlHostOptions options{.scale = cl.scale,
                                .fullscreen = cl.fullscreen,
                                .aspect = cl.aspect,
                                .replay = std::move(replay),
                                .renderer = nullptr,
                                .volumePercent = cl.volumePercent,
                                .tap = std::move(tap)};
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

// Two names for one file: the same file where both exist, else the same absolute path (made
// absolute first: weakly_canonical leaves a relative name of a missing file relative, so
// "WORLD.DAT" and "./WORLD.DAT" would differ).
bool sameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  if (std::filesystem::exists(a, ec) && std::filesystem::exists(b, ec))
    return std::filesystem::equivalent(a, b, ec);
  const auto full = [&ec](const std::string& p) {
    return std::filesystem::weakly_canonical(std::filesystem::absolute(p, ec), ec);
  };
  return full(a) == full(b);
}

// A message when an output of the run would overwrite its input: the recording it replays or
// the data files of the folder given.
std::optional<std::string> outputNamingAnInput(const CommandLine& cl) {
  std::vector<std::pair<std::string, std::string>> inputs;  // path, what it is
  if (!cl.replayPath.empty()) inputs.push_back({cl.replayPath, "the --replay recording"});
  for (const char* name : {driver::levelFileName, driver::spriteFileName, driver::worldFileName})
    inputs.push_back({(std::filesystem::path(cl.dataDirectory) / name).string(), name});
  std::vector<std::pair<std::string, std::string>> outputs = {{cl.recordPath, "--record"},
                                                              {cl.wavPath, "--wav"},
                                                              {cl.oplLogPath, "--opl-log"},
                                                              {cl.vgmPath, "--vgm"},
                                                              {cl.videoPath, "--video"}};
  for (const Screenshot& s : cl.screenshots) outputs.push_back({s.path, "--screenshot"});
  for (const auto& [out, option] : outputs) {
    if (out.empty()) continue;
    for (const auto& [in, what] : inputs) {
      if (sameFile(out, in))
        return option + " " + out + " is " + what + "; write it to another file";
    }
  }
  return std::nullopt;
}

}  // namespace

int run(const CommandLine& cl, std::ostream& out, std::ostream& err) {
  std::optional<hosts::Recording> replay;
  if (!cl.replayPath.empty()) {
    try {
      replay = hosts::loadRecording(cl.replayPath);
    } catch (const hosts::RecordingError& e) {
      err << "tarnbel: " << e.what() << "\n";
      return 2;
    }
  }
  if (const std::optional<std::string> clash = outputNamingAnInput(cl)) {
    err << "tarnbel: " << *clash << "\n";
    return 2;
  }
  // The recording is written beside its place and renamed in at the end, flushed at every
  // tick meanwhile.
  std::ofstream record;
  std::filesystem::path recordTemp, recordTarget;
  if (!cl.recordPath.empty()) {
    try {
      recordTarget = files::replaceablePath(cl.recordPath);
      recordTemp = files::createTempBeside(recordTarget);
    } catch (const files::FileError& e) {
      err << "tarnbel: " << e.what() << "\n";
      return 2;
    }
    record.open(recordTemp, std::ios::binary | std::ios::trunc);
    if (!record) {
      std::filesystem::remove(recordTemp);
      err << "tarnbel: " << cl.recordPath << ": cannot create the recording\n";
      return 2;
    }
  }
  std::optional<hosts::SoundRecorder> sound;
  const hosts::SoundFilePaths soundPaths{cl.wavPath, cl.oplLogPath, cl.vgmPath};
  if (soundPaths.any()) {
    try {
      sound.emplace(soundPaths, cl.oplEmulator);
    } catch (const hosts::OutputError& e) {
      err << "tarnbel: " << e.what() << "\n";
      return 1;
    }
  }

  std::unique_ptr<hosts::VideoRecorder> video;
  if (!cl.videoPath.empty()) {
    try {
      video = hosts::openVideoRecorder(cl.videoPath,
                                       hosts::VideoOptions{.scale = cl.scale > 0 ? cl.scale : 3,
                                                           .aspect = cl.aspect,
                                                           .oplEmulator = cl.oplEmulator});
    } catch (const hosts::VideoError& e) {
      err << "tarnbel: " << e.what() << "\n";
      return 1;
    }
  }
  hosts::OplTap tap;
  if (sound || video) {
    tap = [&sound, &video](const platform::OplWrite& w) {
      if (sound) sound->write(w);
      if (video) video->write(w);
    };
  }

  const DataChoice data = chooseDataFolder(
      environmentDataPlaces(cl.dataDirectoryGiven ? std::optional<std::string>(cl.dataDirectory)
                                                  : std::nullopt),
      holdsLevelFile);

  // The host outlives the machine and the program: the window closes and the sound stops
  // only after the exit handler and any error report have run.
  std::optional<hosts::QuitSignals> quitSignals;
  std::unique_ptr<platform::Host> host;
  try {
    host = makeHost(cl, std::move(replay), std::move(tap), quitSignals);
  } catch (const hosts::SdlError& e) {
    err << "tarnbel: " << e.what() << " (--headless runs without one)\n";
    return 1;
  }
  std::optional<hosts::RecordingHost> recorder;
  if (record.is_open()) recorder.emplace(*host, record);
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
      if (const std::string failed = video->frame(machine.vga(), machine.nowClocks());
          !failed.empty()) {
        err << "tarnbel: " << failed << "\n";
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
      } catch (const image::PngError& e) {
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
                              .levelFileBytes = levelFileSize(data.folder),
                              .worldFault = program.worldFault};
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
  if (video) {
    if (const std::string failed = video->finish(machine.nowClocks()); !failed.empty()) {
      err << "tarnbel: " << failed << "\n";
      outputFailed = true;
    }
  }
  if (sound) {
    try {
      sound->finish(machine.nowClocks());
    } catch (const hosts::OutputError& e) {
      err << "tarnbel: " << e.what() << "\n";
      outputFailed = true;
    }
  }
  if (record.is_open()) {
    record.close();
    std::error_code ec;
    if (!record || (std::filesystem::rename(recordTemp, recordTarget, ec), ec)) {
      std::filesystem::remove(recordTemp, ec);
      err << "tarnbel: " << cl.recordPath << ": the recording could not be written\n";
      outputFailed = true;
    }
  }
  out.flush();
  if (!out) err << "tarnbel: standard output could not be written\n";
  if (code == 0 && outputFailed) code = 1;
  return code;
}

}  // namespace app
