// The files a session writes on the desktop: the recording, the sound files, the clip and the
// screenshots.
#include "app/session_files.h"

#include <optional>
#include <ostream>
#include <string>

#include "driver/program.h"
#include "files/output_file.h"
#include "hosts/common/picture/screenshot.h"
#include "hosts/common/picture/video_recorder.h"
#include "hosts/common/sound/sound_files.h"
#include "input/timer.h"
#include "platform/vga.h"

namespace app {
namespace {

// The program presents a frame every ticksPerFrame ticks of its timer: 25.0017 a second.
constexpr uint32_t frameClocks = driver::ticksPerFrame * input::Timer::timerDivisor;

class DesktopFiles : public SessionFiles {
 public:
  DesktopFiles(const SessionOutputs& outputs, std::ostream& err) : outputs_(outputs), err_(err) {}

  // Returns the exit code when a file cannot be opened, 0 when all are. Every file is a
  // temporary one beside its place until finish; the recording is flushed at every tick
  // meanwhile, so that a crash keeps what was played.
  int open() {
    try {
      if (!outputs_.recordPath.empty()) {
        recordFile_ = std::make_unique<files::OutputFile>(outputs_.recordPath);
        recordBuf_ = std::make_unique<files::OutputFileBuf>(*recordFile_);
        record_ = std::make_unique<std::ostream>(recordBuf_.get());
      }
      const hosts::SoundFilePaths soundPaths{outputs_.wavPath, outputs_.oplLogPath,
                                             outputs_.vgmPath};
      if (soundPaths.any()) sound_.emplace(soundPaths, outputs_.oplEmulator);
      // A screenshot is written at its frame, but whether it can be is known now: its
      // temporary file is made and removed, so that one whose folder is missing fails here.
      for (const Screenshot& shot : outputs_.screenshots) files::OutputFile probe(shot.path);
      if (!outputs_.videoPath.empty()) {
        video_ = hosts::openVideoRecorder(outputs_.videoPath,
                                          hosts::VideoOptions{.scale = outputs_.videoScale,
                                                              .aspect = outputs_.videoAspect,
                                                              .oplEmulator = outputs_.oplEmulator,
                                                              .frameClocks = frameClocks});
      }
    } catch (const files::OutputError& e) {
      err_ << "tarnbel: " << e.what() << "\n";
      return 1;
    }
    return 0;
  }

  std::ostream* recording() override { return record_.get(); }

  void oplWrite(const platform::OplWrite& write) override {
    if (sound_) sound_->write(write);
    if (video_) video_->write(write);
  }

  void framePresented(const platform::Vga& vga, uint64_t clocks, uint32_t frame) override {
    if (video_) {
      try {
        video_->frame(vga, clocks);
      } catch (const files::OutputError& e) {
        fail(e);
        video_.reset();  // the clip is lost; the game plays on
      }
      if (video_ && outputs_.videoProgress && frame % 250 == 0) {
        // Headless recordings run as fast as the encoder: say how far they have got.
        err_ << "tarnbel: " << outputs_.videoPath << ": " << frame / 25 << " s recorded\n";
      }
    }
    for (const Screenshot& shot : outputs_.screenshots) {
      if (shot.frame != frame) continue;
      try {
        hosts::writeScreenshot(vga, shot.path);
      } catch (const files::OutputError& e) {
        fail(e);
      }
    }
  }

  bool finish(uint64_t endClocks, uint32_t framesPresented) override {
    for (const Screenshot& shot : outputs_.screenshots) {
      if (shot.frame <= framesPresented) continue;
      err_ << "tarnbel: --screenshot " << shot.frame << ":" << shot.path
           << " was not written: the run ended after frame " << framesPresented << "\n";
      failed_ = true;
    }
    // Each output is completed on its own, and each failure reported on a line of its own.
    if (video_) {
      try {
        video_->finish(endClocks);
      } catch (const files::OutputError& e) {
        fail(e);
      }
      video_.reset();
    }
    if (sound_) {
      for (const files::OutputError& e : sound_->finish(endClocks)) fail(e);
      sound_.reset();
    }
    if (recordFile_) {
      record_.reset();
      try {
        recordFile_->commit();
      } catch (const files::OutputError& e) {
        fail(e);
      }
    }
    return !failed_;
  }

 private:
  void fail(const files::OutputError& e) {
    err_ << "tarnbel: " << e.what() << "\n";
    failed_ = true;
  }

  const SessionOutputs& outputs_;
  std::ostream& err_;
  // The recording's file, the stream over it, and the stream the recording host writes.
  std::unique_ptr<files::OutputFile> recordFile_;
  std::unique_ptr<files::OutputFileBuf> recordBuf_;
  std::unique_ptr<std::ostream> record_;
  std::optional<hosts::SoundRecorder> sound_;
  std::unique_ptr<hosts::VideoRecorder> video_;
  bool failed_ = false;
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
