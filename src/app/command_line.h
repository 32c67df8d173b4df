// The command line of the game.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/outputs.h"
#include "app/session.h"
#include "hosts/common/input/recording.h"

namespace app {

struct CommandLine {
  std::string dataDirectory = ".";
  bool dataDirectoryGiven = false;
  // A world's map (.tmx), or a folder holding one, packed in memory and played in place of a
  // data folder; refused with --data.
  std::string worldPath;
  // Reload the --world on every save of its sources, in the window.
  bool watch = false;
  // The hero's start cell in place of the world's; on the map (a wall is refused once the map
  // is read).
  std::optional<hosts::StartCell> start;
  // Play on from this world's save (app/saves.h): the machine replays it at full speed to its
  // tick and goes on live.
  bool continueSave = false;
  // Keep a save of the run at its end: the window does without asking when its input is live.
  bool keepSave = false;
  bool headless = false;
  uint32_t lastFrame = 0;  // 0: no limit
  std::string replayPath;
  // Every output asked for, each of a row of the output table, in the table's order.
  std::vector<OutputRequest> outputs;
  // The window; refused with --headless.
  int scale = 0;  // 0: the largest whole multiple that fits the desktop
  bool fullscreen = false;
  bool aspect = true;
  bool mute = false;
  int volumePercent = 100;
  // The emulator, for the window's sound and the WAV and the clip alike; --scale (3 by
  // default for a clip) and --no-aspect apply to a clip too.
  std::string oplEmulator = "nuked";
  bool help = false;
  bool version = false;
};

// How long a headless replay without --frames plays on after the recording's last event
// before it ends as Escape ends it: time for what the last input set going (a walk into the
// next room, a boomerang's flight) to be seen, as a player watching it would wait.
inline constexpr int replayEndSeconds = 5;

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws UsageError for an unknown option, a bad value (an --opl name the library does not
// have among them), a window option with --headless, or --headless with neither --frames
// nor --replay.
CommandLine parseCommandLine(const std::vector<std::string>& args);

// Whether `cl` asks for an output of `kind`.
bool asksFor(const CommandLine& cl, OutputKind kind);

// What the outputs of `cl` are given of the rest of it.
OutputSettings outputSettings(const CommandLine& cl);

std::string usageLine();

std::string helpText();

}  // namespace app
