// Golden runs: the real executable replays each recording in tests/golden/ headless, and every
// file it writes must equal the stored one byte for byte.
//
// A recording names its run in a comment line of its own:
//   # golden world=demo frames=400 shots=1,50,400
// world is `demo` (the data the build packs), `walled` (the generated test level with the test
// sprites) or the name of an example world of assets/worlds/, played from the data folder the
// build packs for it (worlds/NAME/, its WORLD.DAT included); frames is the last frame played;
// shots are the frames kept as indexed PNGs, stored as tests/golden/NAME/frame-NNNN.png beside
// NAME.txt.
//
// TARNBEL_UPDATE_GOLDEN=1 ctest -R golden rewrites the stored files from the current build, so an
// intended change of output is one reviewed diff of tests/golden/.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "driver/world_file.h"
#include "e2e/process.h"
#include "image/png.h"
#include "support/file_text.h"
#include "support/test_level.h"

namespace {

namespace fs = std::filesystem;
using testing_support::fileText;

const fs::path goldenDir = TARNBEL_GOLDEN_DIR;

bool updating() {
  const char* v = std::getenv("TARNBEL_UPDATE_GOLDEN");
  return v != nullptr && std::string(v) == "1";
}

// One file a run writes and the golden directory keeps. Every kind is compared byte for byte;
// `describe` turns a difference into words a reviewer can act on.
struct Output {
  std::string fileName;  // in the recording's golden directory and in the run's directory
  std::string args;      // what the command line needs to write it
  std::string (*describe)(const fs::path& expected, const fs::path& actual);
};

std::string describePngDifference(const fs::path& expected, const fs::path& actual) {
  const image::IndexedImage want = image::readPng(expected.string());
  const image::IndexedImage got = image::readPng(actual.string());
  std::ostringstream s;
  if (want.width != got.width || want.height != got.height) {
    s << "size " << got.width << " x " << got.height << ", expected " << want.width << " x "
      << want.height;
    return s.str();
  }
  if (want.palette != got.palette) s << "the palettes differ; ";
  std::size_t differing = 0;
  std::size_t first = want.pixels.size();
  for (std::size_t i = 0; i < want.pixels.size(); ++i) {
    if (want.pixels[i] == got.pixels[i]) continue;
    if (differing++ == 0) first = i;
  }
  if (differing == 0) {
    s << "same pixels, different file bytes";
    return s.str();
  }
  const std::size_t x = first % want.width, y = first / want.width;
  s << differing << " pixels differ, the first at (" << x << ", " << y << "): colour "
    << int{got.pixels[first]} << ", expected " << int{want.pixels[first]};
  return s.str();
}

// The first line where two OPL logs part, with the line each has there.
std::string describeLogDifference(const fs::path& expected, const fs::path& actual) {
  std::ifstream want(expected), got(actual);
  std::string a, b;
  for (int line = 1;; ++line) {
    const bool moreWant = static_cast<bool>(std::getline(want, a));
    const bool moreGot = static_cast<bool>(std::getline(got, b));
    if (!moreWant && !moreGot) return "the same lines, but not the same bytes";
    if (!moreWant || !moreGot || a != b) {
      std::ostringstream s;
      s << "line " << line << " is \"" << (moreGot ? b : "(the end)") << "\", expected \""
        << (moreWant ? a : "(the end)") << "\"";
      return s.str();
    }
  }
}

struct GoldenRun {
  std::string name;  // the recording's file name without .txt
  std::string world;
  uint32_t frames = 0;
  std::vector<uint32_t> shots;

  std::vector<Output> outputs() const {
    std::vector<Output> out;
    for (const uint32_t frame : shots) {
      char fileName[32];
      std::snprintf(fileName, sizeof fileName, "frame-%04u.png", frame);
      out.push_back({fileName, "--screenshot " + std::to_string(frame) + ":" + fileName,
                     describePngDifference});
    }
    // Every register write the music made, with its tick.
    out.push_back({"opl.txt", "--opl-log opl.txt", describeLogDifference});
    return out;
  }
};

// gtest names a run by its recording.
void PrintTo(const GoldenRun& run, std::ostream* os) {
  *os << run.name << ".txt";
}

// The runs of every recording in the golden directory, in name order.
std::vector<GoldenRun> goldenRuns() {
  std::vector<GoldenRun> runs;
  for (const fs::directory_entry& entry : fs::directory_iterator(goldenDir)) {
    if (entry.path().extension() != ".txt") continue;
    GoldenRun run{.name = entry.path().stem().string(), .world = {}, .frames = 0, .shots = {}};
    std::ifstream in(entry.path());
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind("# golden ", 0) != 0) continue;
      std::istringstream words(line.substr(9));
      std::string word;
      while (words >> word) {
        const std::size_t eq = word.find('=');
        const std::string key = word.substr(0, eq);
        const std::string value = eq == std::string::npos ? "" : word.substr(eq + 1);
        if (key == "world") run.world = value;
        if (key == "frames") run.frames = static_cast<uint32_t>(std::stoul(value));
        if (key == "shots") {
          std::istringstream list(value);
          std::string frame;
          while (std::getline(list, frame, ',')) run.shots.push_back(std::stoul(frame));
        }
      }
    }
    runs.push_back(run);
  }
  std::sort(runs.begin(), runs.end(),
            [](const GoldenRun& a, const GoldenRun& b) { return a.name < b.name; });
  return runs;
}

class Golden : public ::testing::TestWithParam<GoldenRun> {
 protected:
  // Replays the run headless in `dir` on the data of its world, with `worldFile` (when not
  // empty) written as WORLD.DAT beside that data, and returns its outputs, written in `dir`.
  std::vector<Output> play(const testing_support::TempDir& dir, const std::string& worldFile = {}) {
    const GoldenRun& run = GetParam();
    const fs::path ownWorld = fs::path(TARNBEL_WORLDS_DIR) / run.world;
    EXPECT_TRUE(run.world == "demo" || run.world == "walled" ||
                (!run.world.empty() && fs::is_directory(ownWorld)))
        << run.name << ".txt: its '# golden' line names no world demo, walled or of "
        << TARNBEL_WORLDS_DIR;
    EXPECT_GT(run.frames, 0u) << run.name << ".txt: its '# golden' line gives no frames";
    EXPECT_FALSE(run.shots.empty()) << run.name << ".txt: its '# golden' line keeps no shots";
    const fs::path data = dir.path() / "data";
    fs::create_directories(data);
    if (run.world == "walled") {
      EXPECT_EQ(e2e::runCommand(std::string(TEST_LEVEL_EXE) + " " + data.string()).exitCode, 0);
      EXPECT_EQ(e2e::runCommand(std::string(TEST_SPRITES_EXE) + " " + data.string()).exitCode, 0);
    } else if (run.world == "demo") {
      for (const char* file : {"EDITOR.DAT", "SPRITELIB.DAT"})
        fs::copy_file(fs::path(TARNBEL_DATA_DIR) / file, data / file);
    } else {
      for (const char* file : {"EDITOR.DAT", "SPRITELIB.DAT", "WORLD.DAT"})
        fs::copy_file(ownWorld / file, data / file);
    }
    if (!worldFile.empty()) std::ofstream(data / "WORLD.DAT", std::ios::binary) << worldFile;
    std::vector<Output> outputs = run.outputs();
    std::string command = "cd " + dir.path().string() + " && " + TARNBEL_EXE +
                          " --headless --data " + data.string() + " --replay " +
                          (goldenDir / (run.name + ".txt")).string() + " --frames " +
                          std::to_string(run.frames);
    for (const Output& o : outputs) command += " " + o.args;
    const e2e::Result r = e2e::runCommand(command);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output, "Thank you for using Tarnbel\r\n");
    return outputs;
  }

  // Compares every output in `dir` with the stored one.
  void compare(const testing_support::TempDir& dir, const std::vector<Output>& outputs) {
    const fs::path stored = goldenDir / GetParam().name;
    for (const Output& o : outputs) {
      SCOPED_TRACE(GetParam().name + "/" + o.fileName);
      const fs::path expected = stored / o.fileName, actual = dir.path() / o.fileName;
      ASSERT_TRUE(fs::exists(expected))
          << expected.string() << " is missing; TARNBEL_UPDATE_GOLDEN=1 ctest -R golden writes it";
      if (fileText(expected) != fileText(actual)) ADD_FAILURE() << o.describe(expected, actual);
    }
  }
};

TEST_P(Golden, EveryFileMatches) {
  const GoldenRun& run = GetParam();
  testing_support::TempDir dir;
  const std::vector<Output> outputs = play(dir);
  if (HasFatalFailure() || HasNonfatalFailure()) return;

  const fs::path stored = goldenDir / run.name;
  if (updating()) {
    fs::remove_all(stored);
    fs::create_directories(stored);
    for (const Output& o : outputs) fs::copy_file(dir.path() / o.fileName, stored / o.fileName);
    std::cout << "rewrote " << outputs.size() << " files in " << stored.string() << "\n";
    return;
  }
  compare(dir, outputs);
  // A stored file that no run writes any more is stale.
  for (const fs::directory_entry& entry : fs::directory_iterator(stored)) {
    const std::string file = entry.path().filename().string();
    EXPECT_TRUE(std::any_of(outputs.begin(), outputs.end(),
                            [&](const Output& o) { return o.fileName == file; }))
        << entry.path().string() << " is written by no run";
  }
}

// The demo's own actors and song written as WORLD.DAT: the file says what the program holds,
// so every frame and every register write is the same as without it.
TEST_P(Golden, TheBuiltinWorldAsAFileChangesNothing) {
  if (updating()) GTEST_SKIP() << "compares with the stored files, never writes them";
  if (GetParam().world != "demo" && GetParam().world != "walled")
    GTEST_SKIP() << "a world of its own plays its own WORLD.DAT";
  const std::vector<uint8_t> world = driver::encodeWorldFile(driver::builtinWorld());
  testing_support::TempDir dir;
  const std::vector<Output> outputs = play(dir, std::string(world.begin(), world.end()));
  if (HasFatalFailure() || HasNonfatalFailure()) return;
  compare(dir, outputs);
}

// A test's name is its recording's, with '_' for '-'.
std::string testName(const ::testing::TestParamInfo<GoldenRun>& run) {
  std::string name = run.param.name;
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(Recordings, Golden, ::testing::ValuesIn(goldenRuns()), testName);

}  // namespace
