// The command line of the game.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace app {

struct Screenshot {
  uint32_t frame = 0;
  std::string path;
};

struct CommandLine {
  std::string dataDirectory = ".";
  bool headless = false;
  uint32_t lastFrame = 0;  // 0: no limit
  std::vector<Screenshot> screenshots;
  std::string replayPath;
  std::string recordPath;
  // The window; refused with --headless.
  int scale = 0;  // 0: the largest whole multiple that fits the desktop
  bool fullscreen = false;
  bool aspect = true;
  bool help = false;
  bool version = false;
};

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws UsageError for an unknown option, a bad value, or a window option with --headless.
CommandLine parseCommandLine(const std::vector<std::string>& args);

inline constexpr const char* usageLine =
    "usage: tarnbel [--data DIR] [--headless] [--frames N] [--screenshot N:FILE]... "
    "[--replay FILE] [--record FILE] [--scale N] [--fullscreen] [--no-aspect] [--help] [--version]";

std::string helpText();

}  // namespace app
