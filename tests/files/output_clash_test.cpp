// The one check of outputs against a run's inputs and each other, as a table of small folders.
#include "files/output_clash.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/test_level.h"

namespace files {
namespace {

namespace fs = std::filesystem;

// One case: outputs and inputs named relative to the fixture's folder, and what each output
// should be found to be (-1: no such fault).
struct Expected {
  // The defaults describe an output with no fault, so a row writes {} for it and names just the
  // faults it expects; input and earlierOutput are positions counted from 0.
  bool notAFile = false;
  int input = -1;
  int earlierOutput = -1;
  bool otherNames = false;
};

// The faults run parallel to the outputs, one entry for each in the same order, even where an
// output has none.
struct Case {
  const char* what;
  std::vector<const char*> outputs;
  std::vector<ClashInput> inputs;
  std::vector<Expected> faults;
};

// in.txt; hard.txt and hard2.txt, one file; link.txt -> in.txt; a folder; data/editor.dat in
// lower case, as a case-sensitive folder holds what the game opens as EDITOR.DAT.
class OutputClash : public testing::Test {
 protected:
  // hard.txt has to exist before its second name can be made. The symbolic link's target is
  // relative, so it resolves from the folder that holds the link, wherever the fixture lies.
  void SetUp() override {
    const fs::path d = dir.path();
    std::ofstream(d / "in.txt") << "in";
    std::ofstream(d / "hard.txt") << "hard";
    fs::create_hard_link(d / "hard.txt", d / "hard2.txt");
    fs::create_symlink("in.txt", d / "link.txt");
    fs::create_directory(d / "folder");
    fs::create_directory(d / "data");
    fs::create_directory(d / "other");
    std::ofstream(d / "data/editor.dat") << "level";
  }
  // An empty name stays an empty path, as joining it to the folder would name the folder itself.
  fs::path at(const char* name) const { return name[0] ? dir.path() / name : fs::path(); }
  testing_support::TempDir dir;
};

ClashInput plain(const char* path) {
  return {.path = path, .dosFolder = {}, .dosName = {}};
}
// The path is the spelling on disk and dosName the one the game asks for; the two may differ in
// case. The folder is relative here, and the test puts the fixture's folder before it.
ClashInput dataFile(const char* path, const char* dosName) {
  return {.path = path, .dosFolder = "data", .dosName = dosName};
}

TEST_F(OutputClash, EachOutputIsToldWhatItIs) {
  // Positions depend on the order within a row: in.txt is the second input of the symbolic link's
  // row, so the fault is input 1. Of two spellings of o.wav the later one carries the fault,
  // pointing back to output 0, and the first stays free.
  const Case cases[] = {
      {"a new file is free", {"new.wav"}, {plain("in.txt")}, {{}}},
      {"an input by another spelling", {"folder/../in.txt"}, {plain("in.txt")}, {{.input = 0}}},
      {"a symbolic link to an input",
       {"link.txt"},
       {plain("other.txt"), plain("in.txt")},
       {{.input = 1}}},
      {"a hard link to an input is both",
       {"hard2.txt"},
       {plain("hard.txt")},
       {{.input = 0, .otherNames = true}}},
      {"an empty input is no file", {"new.wav"}, {plain(""), plain("in.txt")}, {{}}},
      {"a folder is not a file", {"folder"}, {}, {{.notAFile = true}}},
      {"two outputs on one file not there yet",
       {"o.wav", "folder/../o.wav", "p.wav"},
       {},
       {{}, {.earlierOutput = 0}, {}}},
      {"the data file found in another case",
       {"data/EDITOR.DAT"},
       {dataFile("data/editor.dat", "EDITOR.DAT")},
       {{.input = 0}}},
      {"a data file not there yet, under any case",
       {"data/World.Dat"},
       {dataFile("data/WORLD.DAT", "WORLD.DAT")},
       {{.input = 0}}},
      {"the data file's name in another folder",
       {"other/editor.dat", "other/WORLD.DAT"},
       {dataFile("data/editor.dat", "EDITOR.DAT"), dataFile("data/WORLD.DAT", "WORLD.DAT")},
       {{}, {}}},
      {"a near name in the data folder",
       {"data/EDITOR.DA"},
       {dataFile("data/editor.dat", "EDITOR.DAT")},
       {{}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<fs::path> outputs;
    for (const char* o : c.outputs) outputs.push_back(at(o));
    // The table is const and its paths are relative, so a copy is made to take the full ones.
    std::vector<ClashInput> inputs = c.inputs;
    for (ClashInput& in : inputs) {
      // An empty path is passed on empty; joined to the fixture's folder it would become a folder,
      // and the row for an empty input would test something else.
      in.path = in.path.empty() ? fs::path() : dir.path() / in.path;
      if (!in.dosFolder.empty()) in.dosFolder = dir.path() / in.dosFolder;
    }
    const std::vector<OutputFaults> found = checkOutputs(outputs, inputs);
    // Stops here on a mismatch, since the loop below indexes both lists by the same i.
    ASSERT_EQ(found.size(), c.faults.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
      SCOPED_TRACE(c.outputs[i]);
      const Expected& e = c.faults[i];
      EXPECT_EQ(found[i].notAFile.has_value(), e.notAFile);
      // Turns the optional position into the table's form, -1 for none, so that a fault at
      // position 0 is still told from no fault.
      EXPECT_EQ(found[i].input ? static_cast<int>(*found[i].input) : -1, e.input);
      EXPECT_EQ(found[i].earlierOutput ? static_cast<int>(*found[i].earlierOutput) : -1,
                e.earlierOutput);
      EXPECT_EQ(found[i].otherNames.has_value(), e.otherNames);
      // any() has to agree with the four fields together: true for hard2.txt, which has two faults
      // at once, and false for new.wav.
      EXPECT_EQ(found[i].any(), e.notAFile || e.input >= 0 || e.earlierOutput >= 0 || e.otherNames);
    }
  }
}

}  // namespace
}  // namespace files
