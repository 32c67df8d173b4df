// The checks of a run's outputs before it starts: each must be a file that can be replaced
// whole, and none may be a file the run reads or another output.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/data_files.h"

namespace app {

// A file of the run, as a message names it ("--wav o.wav", "the --replay recording").
struct RunFile {
  std::string path;
  std::string name;
};

// The outputs of `cl`, in the output table's order, each screenshot on its own.
std::vector<RunFile> runOutputs(const CommandLine& cl);

// The usage error for the first output that is not a regular file (or a name not there yet),
// that is a file the run reads, or that is one file with another output; nothing when there
// is none. Files are compared by what they are, not by their names: device and inode where
// they exist (through symbolic links and hard links), else their folder's and their name, as
// that folder's file system compares names (up to case where it is case-blind). An output
// whose file has other names (hard links) is refused, since replacing it would part them. The
// data files are those the game opens in `data`, as found there once, and an output in that
// folder under any case of a data file's name is one with it; a folder held in memory has
// none on disk. `sources` are further files the run reads (a world's sources).
std::optional<std::string> clashingOutput(const CommandLine& cl, const DataFolder& data,
                                          const std::vector<std::string>& sources = {});

}  // namespace app
