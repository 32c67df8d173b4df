// Clips of a run: its frames and its music, stamped with machine time, so that a window and
// its headless replay record the same clip. The encoders are FFmpeg's, in a module of their
// own that is loaded only for a recording, so that the game does not pay for loading FFmpeg's
// libraries at every start.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "files/replace_file.h"

#include "platform/opl.h"
#include "platform/vga.h"

namespace hosts {

struct VideoOptions {
  int scale = 3;       // whole multiples of the shown frame
  bool aspect = true;  // 320 x 200 shown as 4:3, as in the window
  std::string oplEmulator = "nuked";
  // The machine time between two frames of the program: each frame is one of these long.
  // Not 0.
  uint32_t frameClocks = 0;
};

// The format follows the extension: .mkv lossless ZMBV of the machine's own 320 x 200 frames
// (their 4:3 in the container's aspect, --scale not taken) with FLAC at the chip's rate, .mp4
// H.264 with AAC, .webm VP9 with Opus, .gif an animated GIF in the frame's own palette and no
// sound. The file is a files::OutputFile, renamed into place by finish(); destroying an
// unfinished recorder leaves no file. Failures throw files::OutputError naming the file.
class VideoRecorder {
 public:
  virtual ~VideoRecorder() = default;
  // The frame in video memory, presented at machine time `clocks`. Main flow. After a throw
  // the clip is lost: destroy the recorder.
  virtual void frame(const platform::Vga& vga, uint64_t clocks) = 0;
  // A synthesiser write, in order; a failure is kept for finish() to throw.
  virtual void write(const platform::OplWrite& write) = 0;
  // Ends the clip at machine time `endClocks` and puts the file in place.
  virtual void finish(uint64_t endClocks) = 0;
};

bool knownVideoExtension(const std::string& path);

// Loads the encoders' module (beside the executable, or where it is installed) and opens a
// recorder on `path`. Throws files::OutputError naming `path` for an extension it does not
// know, a module that cannot be loaded, or an encoder or file that cannot be opened.
std::unique_ptr<VideoRecorder> openVideoRecorder(const std::string& path,
                                                 const VideoOptions& options);

// What the module exports, under C linkage so that it can be looked up by name: a recorder,
// or null with the reason in `error`.
using OpenVideoRecorderFunction = VideoRecorder* (*)(const char* path, const VideoOptions* options,
                                                     std::string* error);
inline constexpr const char* openVideoRecorderSymbol = "tarnbelOpenVideoRecorder";

}  // namespace hosts
