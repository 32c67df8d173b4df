// What an exit code means for the run that ended with it, and what the data files look like
// when the game would play them wrong, in lines for the player: the same words on the desktop,
// headless and on the page.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/data_files.h"
#include "app/session.h"
#include "platform/runtime.h"

namespace app {

struct ExitContext {
  int code = 0;
  bool fatal = false;               // a runtime error, reported by the program itself
  platform::FarPtr errorAddress{};  // where, for a fatal error
  DataFolder data{};                // as given or chosen, its files found once
  bool dataDirectoryGiven = false;
  bool dataDirectoryIsFile = false;  // --data named a file, not a folder
  // How the data folder is named in the lines: "the current folder" or "the folder DIR"
  // when not given.
  std::optional<std::string> dataPlace{};
  std::vector<std::string> foldersTried;       // every folder looked in for the level, in order
  std::optional<std::string> levelFileKind{};  // "a FIFO", ... when EDITOR.DAT is no file
  // What is wrong with EDITOR.DAT there as a level (see graphics::levelFileFault), if it is a
  // regular file that could be read.
  std::optional<std::string> levelFileFault{};
  std::optional<std::string> worldFault{};  // why the program refused WORLD.DAT
};

// levelFileKind and levelFileFault of `context` filled in from the level file of
// context.data, and dataDirectoryIsFile when it was given.
void lookAtLevelFile(ExitContext& context);

// The line (without its end) that follows the program's own report on standard error, or
// nothing when the code needs no words: a normal end, or an error the game itself said.
std::optional<std::string> explainExit(const ExitContext& context);

// explainExit for the end of a session on `context`'s data folder: the code and how the program
// ended taken from `result`; nothing when the program did not end by itself (the session has
// already said why the machine stopped or an output failed).
std::optional<std::string> explainSessionEnd(ExitContext context, const SessionResult& result);

// Warnings, each a line without its end, for data files the game will play but not as the
// world was drawn: a level file that is another kind of file or of another size (the game plays
// its first 94576 bytes all the same), a sprite library that is missing, unreadable or another
// kind of file (the figures are not drawn, or drawn from whatever it holds). Nothing when the
// level file cannot be played at all: its exit explains that.
std::vector<std::string> dataFileWarnings(const ExitContext& context);

}  // namespace app
