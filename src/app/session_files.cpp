// The files a session writes on the desktop: the recording, the sound files, the clip and the
// screenshots.
#include "app/session_files.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>

#include "files/replace_file.h"
#include "hosts/common/output_file.h"
#include "hosts/common/picture/screenshot.h"
#include "hosts/common/sound/sound_files.h"
#include "hosts/common/picture/video_recorder.h"
#include "image/png.h"
#include "platform/vga.h"

namespace app {
namespace {

class DesktopFiles : public SessionFiles {
 public:
  DesktopFiles(const SessionOutputs& outputs, std::ostream& err) : outputs_(outputs), err_(err) {}

  // Returns the exit code when a file cannot be opened, 0 when all are.
  int open() {
    // The recording is written beside its place and renamed in at the end, flushed at every
    // tick meanwhile.
    if (!outputs_.recordPath.empty()) {
      try {
        recordTarget_ = files::replaceablePath(outputs_.recordPath);
        recordTemp_ = files::createTempBeside(recordTarget_);
      } catch (const files::FileError& e) {
        err_ << "tarnbel: " << e.what() << "\n";
        return 2;
      }
      record_.open(recordTemp_, std::ios::binary | std::ios::trunc);
      if (!record_) {
        std::filesystem::remove(recordTemp_);
        err_ << "tarnbel: " << outputs_.recordPath << ": cannot create the recording\n";
        return 2;
      }
    }
    const hosts::SoundFilePaths soundPaths{outputs_.wavPath, outputs_.oplLogPath, outputs_.vgmPath};
    if (soundPaths.any()) {
      try {
        sound_.emplace(soundPaths, outputs_.oplEmulator);
      } catch (const hosts::OutputError& e) {
        err_ << "tarnbel: " << e.what() << "\n";
        return 1;
      }
    }
    if (!outputs_.videoPath.empty()) {
      try {
        video_ = hosts::openVideoRecorder(outputs_.videoPath,
                                          hosts::VideoOptions{.scale = outputs_.videoScale,
                                                              .aspect = outputs_.videoAspect,
                                                              .oplEmulator = outputs_.oplEmulator});
      } catch (const hosts::VideoError& e) {
        err_ << "tarnbel: " << e.what() << "\n";
        return 1;
      }
    }
    return 0;
  }

  ~DesktopFiles() override {
    if (record_.is_open()) {
      record_.close();
      std::error_code ec;
      std::filesystem::remove(recordTemp_, ec);
    }
  }

  std::ostream* recording() override { return record_.is_open() ? &record_ : nullptr; }

  void oplWrite(const platform::OplWrite& write) override {
    if (sound_) sound_->write(write);
    if (video_) video_->write(write);
  }

  void framePresented(const platform::Vga& vga, uint64_t clocks, uint32_t frame) override {
    if (video_) {
      if (const std::string failed = video_->frame(vga, clocks); !failed.empty()) {
        err_ << "tarnbel: " << failed << "\n";
        failed_ = true;
        video_.reset();  // the clip is lost; the game plays on
      } else if (outputs_.videoProgress && frame % 250 == 0) {
        // Headless recordings run as fast as the encoder: say how far they have got.
        err_ << "tarnbel: " << outputs_.videoPath << ": " << frame / 25 << " s recorded\n";
      }
    }
    for (const Screenshot& shot : outputs_.screenshots) {
      if (shot.frame != frame) continue;
      try {
        hosts::writeScreenshot(vga, shot.path);
      } catch (const image::PngError& e) {
        err_ << "tarnbel: " << e.what() << "\n";
        failed_ = true;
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
    if (video_) {
      if (const std::string failed = video_->finish(endClocks); !failed.empty()) {
        err_ << "tarnbel: " << failed << "\n";
        failed_ = true;
      }
      video_.reset();
    }
    if (sound_) {
      try {
        sound_->finish(endClocks);
      } catch (const hosts::OutputError& e) {
        err_ << "tarnbel: " << e.what() << "\n";
        failed_ = true;
      }
      sound_.reset();
    }
    if (record_.is_open()) {
      record_.close();
      std::error_code ec;
      if (!record_ || (std::filesystem::rename(recordTemp_, recordTarget_, ec), ec)) {
        std::filesystem::remove(recordTemp_, ec);
        err_ << "tarnbel: " << outputs_.recordPath << ": the recording could not be written\n";
        failed_ = true;
      }
    }
    return !failed_;
  }

 private:
  const SessionOutputs& outputs_;
  std::ostream& err_;
  std::ofstream record_;
  std::filesystem::path recordTemp_, recordTarget_;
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
