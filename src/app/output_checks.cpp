// What each output of a run is, compared with the run's inputs and its other outputs.
#include "app/output_checks.h"

#include <filesystem>

#include "driver/program.h"
#include "files/file_identity.h"
#include "files/names.h"
#include "files/replace_file.h"
#include "platform/dos.h"

namespace app {
namespace {

namespace fs = std::filesystem;

using files::identify;
using files::Identity;
using files::sameFile;

// Whether `file` lies in the folder `folder` names.
bool inFolder(const Identity& file, const Identity& folder) {
  return file.folder && folder.file && *file.folder == *folder.file;
}

}  // namespace

std::vector<RunFile> runOutputs(const CommandLine& cl) {
  std::vector<RunFile> outputs;
  for (const OutputRequest& r : cl.outputs) outputs.push_back({r.path, r.name()});
  return outputs;
}

std::optional<std::string> clashingOutput(const CommandLine& cl, const std::string& dataFolder,
                                          const std::vector<std::string>& sources) {
  const std::vector<RunFile> outputs = runOutputs(cl);
  // One rule up front for what is not a file, whatever the output.
  for (const RunFile& out : outputs) {
    const fs::path path = files::pathOf(out.path);
    if (const std::optional<std::string> what = files::notAnOutput(path))
      return out.name + " is " + *what + "; " + files::notAnOutputAdvice;
  }

  struct Input {
    Identity id;
    std::string name;
    const char* dosName = nullptr;  // a data file, found as DOS finds names
  };
  std::vector<Input> inputs;
  if (!cl.replayPath.empty())
    inputs.push_back({identify(files::pathOf(cl.replayPath)), "the --replay recording", nullptr});
  for (const std::string& source : sources)
    inputs.push_back(
        {identify(files::pathOf(source)), source + ", a source of the world", nullptr});
  const fs::path data = files::pathOf(dataFolder.empty() ? std::string(".") : dataFolder);
  for (const char* name : {driver::levelFileName, driver::spriteFileName, driver::worldFileName}) {
    if (dataFolder.empty()) break;
    inputs.push_back({identify(platform::resolveDosName(data, name)),
                      std::string(name) + " of the data folder " + dataFolder, name});
  }
  const Identity folder = identify(data);

  std::vector<Identity> seen;
  for (const RunFile& out : outputs) {
    const Identity id = identify(files::pathOf(out.path));
    for (const Input& in : inputs) {
      if (sameFile(id, in.id) ||
          (in.dosName && inFolder(id, folder) && platform::sameDosName(id.leaf, in.dosName)))
        return out.name + " is " + in.name + "; write it to another file";
    }
    for (std::size_t i = 0; i < seen.size(); ++i) {
      if (sameFile(id, seen[i]))
        return outputs[i].name + " and " + out.name + " are one file; give each output its own";
    }
    // Last, so that a link to an input or another output is named as that.
    if (const std::optional<std::string> others = files::otherNames(files::pathOf(out.path)))
      return out.name + " " + *others + "; " + files::otherNamesAdvice;
    seen.push_back(id);
  }
  return std::nullopt;
}

}  // namespace app
