// Clips of a run: its frames and its music through FFmpeg's libraries, stamped with machine
// time, so that a window and its headless replay record the same clip.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/opl.h"
#include "platform/vga.h"

namespace hosts {

class VideoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct VideoOptions {
  int scale = 3;       // whole multiples of the shown frame
  bool aspect = true;  // 320 x 200 shown as 4:3, as in the window
  std::string oplEmulator = "nuked";
};

// The format follows the extension: .mkv lossless FFV1 with FLAC at the chip's rate, .mp4
// H.264 with AAC, .webm VP9 with Opus, .gif an animated GIF in the frame's own palette and no
// sound. The file is written beside its place and renamed into it by finish().
class VideoRecorder {
 public:
  // Throws VideoError for an extension it does not know, or an encoder or file it cannot open.
  VideoRecorder(const std::string& path, const VideoOptions& options);
  ~VideoRecorder();
  VideoRecorder(const VideoRecorder&) = delete;
  VideoRecorder& operator=(const VideoRecorder&) = delete;

  // The frame in video memory, presented at machine time `clocks`. Main flow.
  void frame(const platform::Vga& vga, uint64_t clocks);
  // A synthesiser write, in order.
  void write(const platform::OplWrite& write);
  // Ends the clip at machine time `endClocks`. Throws VideoError when it cannot be completed.
  void finish(uint64_t endClocks);

  uint32_t framesWritten() const;
  static bool knownExtension(const std::string& path);

 private:
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace hosts
