// What each output of a run is, compared with the run's inputs and its other outputs.
#include "app/output_checks.h"

#include <filesystem>

#include "driver/program.h"
#include "files/names.h"
#include "files/output_clash.h"
#include "files/replace_file.h"

namespace app {

// Turns the outputs asked for on the command line into paths with display names, and looks for the
// first reason to refuse one before the run. The check gathers what the run reads, hands those
// inputs and the outputs to files::checkOutputs together, and words the faults that come back as
// one message. Faults refer to files by index, so the order of each list matters throughout.
std::vector<RunFile> runOutputs(const CommandLine& cl) {
  std::vector<RunFile> outputs;
  for (const OutputRequest& r : cl.outputs) outputs.push_back({r.path, r.name()});
  return outputs;
}

std::optional<std::string> clashingOutput(const CommandLine& cl, const DataFolder& data,
                                          const std::vector<std::string>& sources) {
  const std::vector<RunFile> outputs = runOutputs(cl);
  std::vector<files::ClashInput> inputs;
  // Kept in step with inputs: each push to one is paired with a push to the other, because a fault
  // gives only an input's index and its name is looked up here.
  std::vector<std::string> inputNames;
  if (!cl.replayPath.empty()) {
    inputs.push_back({.path = files::pathOf(cl.replayPath), .dosFolder = {}, .dosName = {}});
    inputNames.emplace_back("the --replay recording");
  }
  for (const std::string& source : sources) {
    inputs.push_back({.path = files::pathOf(source), .dosFolder = {}, .dosName = {}});
    inputNames.push_back(source + ", a source of the world");
  }
  if (!data.memory) {
    const struct {
      const char* name;
      const std::filesystem::path& found;
    } dataFiles[] = {{driver::levelFileName, data.level},
                     {driver::spriteFileName, data.sprites},
                     {driver::worldFileName, data.world}};
    // Only these inputs carry a folder and a name besides the path found, so an output spelled in
    // another case can still be matched to them.
    for (const auto& file : dataFiles) {
      inputs.push_back({.path = file.found, .dosFolder = data.path, .dosName = file.name});
      inputNames.push_back(std::string(file.name) + " of the data folder " + data.name);
    }
  }
  std::vector<std::filesystem::path> paths;
  paths.reserve(outputs.size());
  for (const RunFile& out : outputs) paths.push_back(files::pathOf(out.path));
  const std::vector<files::OutputFaults> faults = files::checkOutputs(paths, inputs);

  // One rule up front for what is not a file, whatever the output.
  for (std::size_t i = 0; i < outputs.size(); ++i)
    if (faults[i].notAFile)
      return outputs[i].name + " is " + *faults[i].notAFile + "; " + files::notAnOutputAdvice;
  // A second pass, so with output 0 clashing and output 1 not a file, output 1 is the one
  // reported.
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    const files::OutputFaults& f = faults[i];
    if (f.input)
      return outputs[i].name + " is " + inputNames[*f.input] + "; write it to another file";
    if (f.earlierOutput)
      return outputs[*f.earlierOutput].name + " and " + outputs[i].name +
             " are one file; give each output its own";
    // Last, so that a link to an input or another output is named as that.
    if (f.otherNames) return outputs[i].name + " " + *f.otherNames + "; " + files::otherNamesAdvice;
  }
  return std::nullopt;
}

}  // namespace app
