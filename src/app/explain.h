// What an exit code means for the run that ended with it, in a line for the player.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime.h"

namespace app {

struct ExitContext {
  int code = 0;
  bool fatal = false;               // a runtime error, reported by the program itself
  platform::FarPtr errorAddress{};  // where, for a fatal error
  std::string dataDirectory = ".";  // as given
  bool dataDirectoryGiven = false;
  std::vector<std::string> foldersTried;       // every folder looked in for the level, in order
  std::optional<std::string> levelFileKind{};  // "a FIFO", ... when EDITOR.DAT is no file
  std::optional<uint64_t> levelFileBytes{};    // the size of EDITOR.DAT there, if it is a file
  std::optional<std::string> worldFault{};     // why the program refused WORLD.DAT
};

// The line (without its end) that follows the program's own report on standard error, or
// nothing when the code needs no words: a normal end, or an error the game itself said.
std::optional<std::string> explainExit(const ExitContext& context);

}  // namespace app
