// What a run can write, seen from the session: the sink every output is, the request for one
// (its row of the output table and its file), and the settings some outputs take.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include "platform/opl.h"

namespace hosts {
class SharedOplSamples;
}
namespace platform {
class Vga;
}

namespace app {

// The kind of file an output writes.
enum class OutputKind {
  recording,  // the run's input, replayable
  clip,       // frames and music; the only kind that takes --scale and --no-aspect
  sound,      // the music alone
  picture,    // one frame
};

// What the outputs take from the rest of the command line.
struct OutputSettings {
  std::string oplEmulator = "nuked";  // what renders the WAV and the clip's sound
  int videoScale = 3;
  bool videoAspect = true;
  bool videoProgress = false;  // say on `err` how far the clip has got, every 10 s of it
  // The host's synthesiser, whose samples the WAV takes where it renders the same emulator at
  // the chip's rate from power-on; null: the WAV renders on its own. It must outlive the run.
  hosts::SharedOplSamples* sharedOpl = nullptr;
};

// Where the outputs say what went wrong: a line on `err` each, and the run's outputs marked as
// not all written.
class OutputReport {
 public:
  explicit OutputReport(std::ostream& err) : err_(err) {}
  void fail(const std::string& reason);
  bool failed() const { return failed_; }
  std::ostream& err() { return err_; }

 private:
  std::ostream& err_;
  bool failed_ = false;
};

// One output of a run, fed as the run goes. Made by its row's `open`, which throws
// files::OutputError when its file cannot be made; everything after that reports on the
// OutputReport and the run plays on.
class OutputSink {
 public:
  virtual ~OutputSink() = default;
  // Where the input goes as a recording, for the output that is one; null for the others.
  virtual std::ostream* input() { return nullptr; }
  // A synthesiser write, in order.
  virtual void oplWrite(const platform::OplWrite& /*write*/) {}
  // Frame `frame` is in video memory, presented at machine time `clocks`. Main flow.
  virtual void frame(const platform::Vga& /*vga*/, uint64_t /*clocks*/, uint32_t /*frame*/,
                     OutputReport& /*report*/) {}
  // Completes the file at machine time `endClocks`, the run having presented `framesPresented`
  // frames, or says on `report` why it was not written.
  virtual void finish(uint64_t endClocks, uint32_t framesPresented, OutputReport& report) = 0;
};

struct OutputRequest;

// A row of the output table (app/output_table.h): everything the command line, its help, the
// checks and the session know of one output.
struct OutputRow {
  const char* option;    // "--wav"
  const char* argument;  // "FILE", or "N:FILE" for a frame and its file
  // The help's words for it, lines parted by "\n", as they follow the option's column.
  const char* help;
  OutputKind kind;
  // Taken more than once, each its own output; else the last one given counts.
  bool repeatable;
  // The order outputs are completed in at the run's end, lowest first; rows of one rank in the
  // table's order.
  int finishRank;
  // What a file name of this output needs that `path` lacks ("a file ending in .gif"); null
  // when it has it, and for every name when this is null.
  const char* (*nameNeeds)(const std::string& path);
  // Makes the output's file, a temporary one beside its place until it is finished. Throws
  // files::OutputError.
  std::unique_ptr<OutputSink> (*open)(const OutputRequest& request, const OutputSettings& settings);

  // Whether the argument is a frame and a file, N:FILE.
  bool framed() const { return std::string_view(argument).starts_with("N:"); }
};

// One output asked for.
struct OutputRequest {
  const OutputRow* row = nullptr;
  std::string path;
  uint32_t frame = 0;  // for an argument N:FILE

  // As messages name it: "--wav o.wav", "--screenshot 1:s.png".
  std::string name() const;
};

}  // namespace app
