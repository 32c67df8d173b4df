// The video encoders linked into the game.
#include "hosts/common/picture/video_module_loader.h"

extern "C" hosts::VideoRecorder* tarnbelOpenVideoRecorder(const char* path,
                                                          const hosts::VideoOptions* options,
                                                          std::string* error);

namespace hosts {

OpenVideoRecorderFunction loadVideoModule(std::string&) {
  return tarnbelOpenVideoRecorder;
}

}  // namespace hosts
