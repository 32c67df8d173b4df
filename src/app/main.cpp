// The tarnbel executable: options, a host, a machine and the program on it.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>

#include "app/command_line.h"
#include "driver/program.h"
#include "hosts/headless/headless_host.h"
#include "hosts/headless/screenshot.h"
#include "hosts/sdl/sdl_host.h"
#include "image/png.h"
#include "platform/input_recording.h"
#include "platform/machine.h"

#ifndef TARNBEL_VERSION
#define TARNBEL_VERSION "0"
#endif

int main(int argc, char** argv) {
  app::CommandLine cl;
  try {
    cl = app::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const app::UsageError& e) {
    std::cerr << "tarnbel: " << e.what() << "\n" << app::usageLine << "\n";
    return 2;
  }
  if (cl.help) {
    std::cout << app::helpText();
    return 0;
  }
  if (cl.version) {
    std::cout << "tarnbel " TARNBEL_VERSION "\n";
    return 0;
  }
  std::optional<platform::Recording> replay;
  if (!cl.replayPath.empty()) {
    try {
      replay = platform::loadRecording(cl.replayPath);
    } catch (const platform::RecordingError& e) {
      std::cerr << "tarnbel: " << e.what() << "\n";
      return 2;
    }
  }
  std::ofstream record;
  if (!cl.recordPath.empty()) {
    record.open(cl.recordPath, std::ios::binary | std::ios::trunc);
    if (!record) {
      std::cerr << "tarnbel: " << cl.recordPath << ": cannot create the recording\n";
      return 2;
    }
  }

  // The host outlives the machine and the program: the window closes and the sound stops
  // only after the exit handler and any error report have run.
  std::unique_ptr<platform::Host> host;
  std::optional<hosts::QuitSignals> quitSignals;  // the desktop host takes its own
  if (cl.headless) {
    quitSignals.emplace();
    host = std::make_unique<hosts::HeadlessHost>(
        replay ? std::move(*replay) : platform::Recording{}, &*quitSignals);
  } else {
    try {
      host = std::make_unique<hosts::SdlHost>(hosts::SdlHostOptions{.scale = cl.scale,
                                                                    .fullscreen = cl.fullscreen,
                                                                    .aspect = cl.aspect,
                                                                    .replay = std::move(replay),
                                                                    .renderer = nullptr});
    } catch (const hosts::SdlError& e) {
      std::cerr << "tarnbel: " << e.what() << " (--headless runs without one)\n";
      return 1;
    }
  }
  platform::Machine machine(*host, {.currentDirectory = cl.dataDirectory,
                                    .standardOutput = &std::cout,
                                    .inputLog = record.is_open() ? &record : nullptr});

  bool screenshotFailed = false;
  driver::ProgramOptions options;
  options.lastFrame = cl.lastFrame;
  options.framePresented = [&](uint32_t frame) {
    for (const app::Screenshot& shot : cl.screenshots) {
      if (shot.frame != frame) continue;
      try {
        hosts::writeScreenshot(machine.vga(), shot.path);
      } catch (const image::PngError& e) {
        std::cerr << "tarnbel: " << e.what() << "\n";
        screenshotFailed = true;
      }
    }
  };
  int code = 0;
  try {
    driver::Program program(machine, options);
    code = program.run();
    if (code == 0 && screenshotFailed) code = 1;
  } catch (const platform::MachineError& e) {
    // Outside the range of the program's own exit codes, which are DOS and runtime errors.
    std::cerr << "tarnbel: " << e.what() << "\n";
    code = 70;
  } catch (const std::exception& e) {
    // Anything else that escapes is a fault of ours; the host still closes in order.
    std::cerr << "tarnbel: internal error: " << e.what() << "\n";
    code = 70;
  }
  std::cout.flush();
  return code;
}
