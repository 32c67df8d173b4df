// The outputs of the game and the sink each writes through.
#include "app/output_table.h"

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>

#include "driver/program.h"
#include "files/output_file.h"
#include "hosts/common/picture/screenshot.h"
#include "hosts/common/picture/video_recorder.h"
#include "hosts/common/sound/opl_renderer.h"
#include "hosts/common/sound/sound_files.h"
#include "input/timer.h"
#include "platform/vga.h"

namespace app {
namespace {

// The program presents a frame every ticksPerFrame ticks of its timer: 25.0017 a second.
constexpr uint32_t frameClocks = driver::ticksPerFrame * input::Timer::timerDivisor;

// The input as a recording, flushed at every tick, so that a crash keeps what was played.
class RecordingSink : public OutputSink {
 public:
  explicit RecordingSink(const std::string& path)
      : file_(path), buf_(std::make_unique<files::OutputFileBuf>(file_)), stream_(buf_.get()) {}

  std::ostream* input() override { return &*stream_; }
  void finish(uint64_t /*endClocks*/, uint32_t /*framesPresented*/, OutputReport& report) override {
    stream_.reset();
    buf_.reset();
    try {
      file_.commit();
    } catch (const files::OutputError& e) {
      report.fail(e.what());
    }
  }

 private:
  files::OutputFile file_;
  std::unique_ptr<files::OutputFileBuf> buf_;
  std::optional<std::ostream> stream_;
};

class ClipSink : public OutputSink {
 public:
  ClipSink(const std::string& path, const OutputSettings& settings)
      : path_(path),
        progress_(settings.videoProgress),
        video_(
            hosts::openVideoRecorder(path, hosts::VideoOptions{.scale = settings.videoScale,
                                                               .aspect = settings.videoAspect,
                                                               .oplEmulator = settings.oplEmulator,
                                                               .frameClocks = frameClocks})) {}

  void oplWrite(const platform::OplWrite& write) override {
    if (video_) video_->write(write);
  }
  void frame(const platform::Vga& vga, uint64_t clocks, uint32_t frame,
             OutputReport& report) override {
    if (!video_) return;
    try {
      video_->frame(vga, clocks);
    } catch (const files::OutputError& e) {
      report.fail(e.what());
      video_.reset();  // the clip is lost; the game plays on
      return;
    }
    if (progress_ && frame % 250 == 0) {
      // Headless recordings run as fast as the encoder: say how far they have got.
      report.err() << "tarnbel: " << path_ << ": " << frame / 25 << " s recorded\n";
    }
  }
  void finish(uint64_t endClocks, uint32_t /*framesPresented*/, OutputReport& report) override {
    if (!video_) return;
    try {
      video_->finish(endClocks);
    } catch (const files::OutputError& e) {
      report.fail(e.what());
    }
    video_.reset();
  }

 private:
  std::string path_;
  bool progress_;
  std::unique_ptr<hosts::VideoRecorder> video_;
};

// A sound file from the writes alone: OplLogWriter, VgmWriter and any writer with their write
// and finish.
template <typename Writer>
class SoundSink : public OutputSink {
 public:
  template <typename... Args>
  explicit SoundSink(Args&&... args) : writer_(std::forward<Args>(args)...) {}

  void oplWrite(const platform::OplWrite& write) override { writer_.write(write); }
  void finish(uint64_t endClocks, uint32_t /*framesPresented*/, OutputReport& report) override {
    try {
      if constexpr (requires { writer_.finish(endClocks); })
        writer_.finish(endClocks);
      else
        writer_.finish();
    } catch (const files::OutputError& e) {
      report.fail(e.what());
    }
  }

 private:
  Writer writer_;
};

// The WAV, on a renderer of its own or on the host's chip.
class WavSink : public OutputSink {
 public:
  explicit WavSink(std::unique_ptr<hosts::WavWriter> writer) : writer_(std::move(writer)) {}

  void oplWrite(const platform::OplWrite& write) override { writer_->write(write); }
  void finish(uint64_t endClocks, uint32_t /*framesPresented*/, OutputReport& report) override {
    try {
      writer_->finish(endClocks);
    } catch (const files::OutputError& e) {
      report.fail(e.what());
    }
  }

 private:
  std::unique_ptr<hosts::WavWriter> writer_;
};

class ScreenshotSink : public OutputSink {
 public:
  // Whether the screenshot can be written is known now: its temporary file is made and
  // removed, so that one whose folder is missing fails here.
  explicit ScreenshotSink(const OutputRequest& request)
      : frame_(request.frame), path_(request.path) {
    files::OutputFile probe(path_);
  }

  void frame(const platform::Vga& vga, uint64_t /*clocks*/, uint32_t frame,
             OutputReport& report) override {
    if (frame != frame_) return;
    try {
      hosts::writeScreenshot(vga, path_);
    } catch (const files::OutputError& e) {
      report.fail(e.what());
    }
  }
  void finish(uint64_t /*endClocks*/, uint32_t framesPresented, OutputReport& report) override {
    if (frame_ <= framesPresented) return;
    report.fail("--screenshot " + std::to_string(frame_) + ":" + path_ +
                " was not written: the run ended after frame " + std::to_string(framesPresented));
  }

 private:
  uint32_t frame_;
  std::string path_;
};

const char* clipNameNeeds(const std::string& path) {
  return hosts::knownVideoExtension(path) ? nullptr : "a file ending in .mkv, .mp4, .webm or .gif";
}

// The unreached screenshots are said first, then each file is completed, the recording last:
// it is kept flushed all along, and its file is what a run that went wrong is replayed from.
constexpr int checkedFirst = 0, completed = 1, completedLast = 2;

const OutputRow rows[] = {
    {.option = "--record",
     .argument = "FILE",
     .help = "write the input of this run as a recording",
     .kind = OutputKind::recording,
     .repeatable = false,
     .finishRank = completedLast,
     .nameNeeds = nullptr,
     .open = [](const OutputRequest& r, const OutputSettings&) -> std::unique_ptr<OutputSink> {
       return std::make_unique<RecordingSink>(r.path);
     }},
    {.option = "--video",
     .argument = "FILE",
     .help = "record the run's frames and music: .mkv (lossless ZMBV and\n"
             "FLAC, the machine's own 320 x 200 with its 4:3 aspect), .mp4\n"
             "(H.264 and AAC), .webm (VP9 and Opus) or .gif (the frame's\n"
             "own colours, no sound); --scale (default 3) and --no-aspect\n"
             "apply to all but .mkv, which takes only --no-aspect, headless\n"
             "too",
     .kind = OutputKind::clip,
     .repeatable = false,
     .finishRank = completed,
     .nameNeeds = clipNameNeeds,
     .open = [](const OutputRequest& r, const OutputSettings& s) -> std::unique_ptr<OutputSink> {
       return std::make_unique<ClipSink>(r.path, s);
     }},
    {.option = "--wav",
     .argument = "FILE",
     .help = "write the music of the run as a WAV file (16-bit mono PCM at\n"
             "the chip's 49716 Hz; its start is the game's start)",
     .kind = OutputKind::sound,
     .repeatable = false,
     .finishRank = completed,
     .nameNeeds = nullptr,
     .open = [](const OutputRequest& r, const OutputSettings& s) -> std::unique_ptr<OutputSink> {
       return std::make_unique<WavSink>(hosts::makeWavWriter(r.path, s.oplEmulator, s.sharedOpl));
     }},
    {.option = "--opl-log",
     .argument = "FILE",
     .help = "write every synthesiser register write as a line\n"
             "\"TICK RR VV\" (decimal tick, hexadecimal register and value)",
     .kind = OutputKind::sound,
     .repeatable = false,
     .finishRank = completed,
     .nameNeeds = nullptr,
     .open = [](const OutputRequest& r, const OutputSettings&) -> std::unique_ptr<OutputSink> {
       return std::make_unique<SoundSink<hosts::OplLogWriter>>(r.path);
     }},
    {.option = "--vgm",
     .argument = "FILE",
     .help = "write the music as a VGM file for a YM3812",
     .kind = OutputKind::sound,
     .repeatable = false,
     .finishRank = completed,
     .nameNeeds = nullptr,
     .open = [](const OutputRequest& r, const OutputSettings&) -> std::unique_ptr<OutputSink> {
       return std::make_unique<SoundSink<hosts::VgmWriter>>(r.path);
     }},
    {.option = "--screenshot",
     .argument = "N:FILE",
     .help = "write frame N as an indexed PNG (repeatable)",
     .kind = OutputKind::picture,
     .repeatable = true,
     .finishRank = checkedFirst,
     .nameNeeds = nullptr,
     .open = [](const OutputRequest& r, const OutputSettings&) -> std::unique_ptr<OutputSink> {
       return std::make_unique<ScreenshotSink>(r);
     }},
};

}  // namespace

std::span<const OutputRow> outputTable() {
  return rows;
}

const OutputRow* findOutput(std::string_view option) {
  for (const OutputRow& row : rows)
    if (option == row.option) return &row;
  return nullptr;
}

void addOutput(std::vector<OutputRequest>& requests, OutputRequest request) {
  if (!request.row->repeatable) {
    std::erase_if(requests, [&](const OutputRequest& r) { return r.row == request.row; });
  }
  // The row's place in the table; a row of no table (a test's) after all of them.
  const auto place = [](const OutputRow* row) {
    const auto found = std::find_if(std::begin(rows), std::end(rows),
                                    [row](const OutputRow& r) { return &r == row; });
    return found - std::begin(rows);
  };
  // After every request of a row before it in the table, and of its own row.
  const auto at = std::find_if(requests.begin(), requests.end(), [&](const OutputRequest& r) {
    return place(r.row) > place(request.row);
  });
  requests.insert(at, std::move(request));
}

}  // namespace app
