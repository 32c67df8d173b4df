// The one check that an output is neither an input nor another output.
#include "files/output_clash.h"

#include <algorithm>
#include <cctype>

#include "files/file_identity.h"
#include "files/names.h"
#include "files/replace_file.h"

namespace files {
namespace {

namespace fs = std::filesystem;

// DOS compares names without regard to the case of their ASCII letters, and only those.
bool sameDosLeaf(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // toupper accepts only unsigned char values and EOF, while the bytes of a UTF-8 letter
           // such as Ω are negative where char is signed.
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}

struct Known {
  Identity id;
  std::optional<FileIdentity> dosFolder;
  std::string dosName;
};

}  // namespace

std::vector<OutputFaults> checkOutputs(const std::vector<fs::path>& outputs,
                                       const std::vector<ClashInput>& inputs) {
  // One slot for each input, left empty for an empty path, so that an index here is also the index
  // in `inputs` that f.input reports.
  std::vector<std::optional<Known>> known;
  for (const ClashInput& in : inputs) {
    if (in.path.empty()) {
      known.emplace_back();
      continue;
    }
    Known k{identify(in.path), std::nullopt, in.dosName};
    if (!in.dosFolder.empty()) k.dosFolder = identify(in.dosFolder).file;
    known.emplace_back(std::move(k));
  }

  std::vector<OutputFaults> faults;
  std::vector<Identity> seen;
  for (const fs::path& out : outputs) {
    OutputFaults f;
    f.notAFile = notAnOutput(out);
    const Identity id = identify(out);
    for (std::size_t i = 0; i < known.size() && !f.input; ++i) {
      if (!known[i]) continue;
      const Known& in = *known[i];
      // With an input found as "R.TXT" in a case-sensitive folder, an output "r.txt" that does not
      // exist yet is another file to sameFile; dosMatch still reports it.
      const bool dosMatch = in.dosFolder && id.folder && *id.folder == *in.dosFolder &&
                            sameDosLeaf(id.leaf, in.dosName);
      if (sameFile(id, in.id) || dosMatch) f.input = i;
    }
    for (std::size_t i = 0; i < seen.size() && !f.earlierOutput; ++i)
      if (sameFile(id, seen[i])) f.earlierOutput = i;
    f.otherNames = otherNames(out);
    // Added only after the comparison, so that no output meets itself, and added even when faulty,
    // so that i stays its place in `outputs`.
    seen.push_back(id);
    faults.push_back(std::move(f));
  }
  return faults;
}

}  // namespace files
