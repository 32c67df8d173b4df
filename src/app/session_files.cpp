// The files a session writes on the desktop: each output of its request made by its row, and
// every frame, write and the end fanned out to them.
#include "app/session_files.h"

#include <algorithm>
#include <ostream>
#include <vector>

#include "files/output_file.h"

namespace app {
namespace {

class DesktopFiles : public SessionFiles {
 public:
  DesktopFiles(const SessionOutputs& outputs, std::ostream& err)
      : outputs_(outputs), report_(err) {}

  // Returns the exit code when a file cannot be opened, 0 when all are. Every file is a
  // temporary one beside its place until finish.
  int open() {
    try {
      for (const OutputRequest& request : outputs_.requests) {
        sinks_.push_back({request.row, request.row->open(request, outputs_.settings)});
        if (!input_) input_ = sinks_.back().sink->input();
      }
    } catch (const files::OutputError& e) {
      report_.err() << "tarnbel: " << e.what() << "\n";
      return 1;
    }
    return 0;
  }

  std::ostream* recording() override { return input_; }

  void oplWrite(const platform::OplWrite& write) override {
    for (const Opened& o : sinks_) o.sink->oplWrite(write);
  }

  void framePresented(const platform::Vga& vga, uint64_t clocks, uint32_t frame) override {
    for (const Opened& o : sinks_) o.sink->frame(vga, clocks, frame, report_);
  }

  // Each output is completed on its own, and each failure reported on a line of its own.
  bool finish(uint64_t endClocks, uint32_t framesPresented) override {
    input_ = nullptr;
    std::stable_sort(sinks_.begin(), sinks_.end(), [](const Opened& a, const Opened& b) {
      return a.row->finishRank < b.row->finishRank;
    });
    for (Opened& o : sinks_) {
      o.sink->finish(endClocks, framesPresented, report_);
      o.sink.reset();
    }
    sinks_.clear();
    return !report_.failed();
  }

 private:
  struct Opened {
    const OutputRow* row;
    std::unique_ptr<OutputSink> sink;
  };

  const SessionOutputs& outputs_;
  OutputReport report_;
  std::vector<Opened> sinks_;
  std::ostream* input_ = nullptr;
};

}  // namespace

std::unique_ptr<SessionFiles> openSessionFiles(const SessionOutputs& outputs, std::ostream& err,
                                               int& code) {
  auto files = std::make_unique<DesktopFiles>(outputs, err);
  code = files->open();
  if (code != 0) return nullptr;
  return files;
}

}  // namespace app
