// Where the video encoders come from: a module loaded at the first clip (video_module_dl.cpp,
// on systems where FFmpeg's libraries are shared and slow to load), or linked into the game
// (video_module_linked.cpp, where they are built static with it).
#pragma once

#include <string>

#include "hosts/common/picture/video_recorder.h"

namespace hosts {

// The module's entry, or null with the reason in `why`. Loaded once, kept for the process.
OpenVideoRecorderFunction loadVideoModule(std::string& why);

}  // namespace hosts
