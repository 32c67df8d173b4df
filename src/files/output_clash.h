// Whether an output may be written: a file of its own that no input and no other output is.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace files {

// A file the run or the command reads.
struct ClashInput {
  std::filesystem::path path;
  // Where the file is found as DOS finds names: any output in this folder whose name is the
  // file's up to the case of its ASCII letters is the file, whatever the folder's file system
  // says, since the game would open it. Empty for a file named exactly.
  std::filesystem::path dosFolder;
  std::string dosName;
};

// What is wrong with one output; each field is the first fault of its kind.
struct OutputFaults {
  std::optional<std::string> notAFile;       // what it is instead (notAnOutput)
  std::optional<std::size_t> input;          // the first input it is
  std::optional<std::size_t> earlierOutput;  // the first output before it that it is
  std::optional<std::string> otherNames;     // its hard links (otherNames)
  bool any() const { return notAFile || input || earlierOutput || otherNames; }
};

// The faults of each of `outputs`, in their order, against `inputs` and the outputs before
// it. Files are compared by what they are, not how they are spelt: device and number where
// they exist (through symbolic links and hard links), else their folder's identity and their
// name, as that folder compares names (up to case where it is case-blind). An empty path, as
// an input, is no file. Callers choose which fault to tell first and in whose words.
std::vector<OutputFaults> checkOutputs(const std::vector<std::filesystem::path>& outputs,
                                       const std::vector<ClashInput>& inputs);

}  // namespace files
