// Loading the video encoders' module with the dynamic linker.
#include <dlfcn.h>

#include <filesystem>

#include "hosts/common/picture/video_module_loader.h"

#ifndef TARNBEL_VIDEO_MODULE_FROM_BIN
#define TARNBEL_VIDEO_MODULE_FROM_BIN "../lib/games/tarnbel/tarnbel-video.so"
#endif

namespace hosts {
namespace {

std::filesystem::path executableFolder() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path(".") : exe.parent_path();
}

}  // namespace

// Loaded once and kept for the rest of the process: its code must outlive every recorder.
OpenVideoRecorderFunction loadVideoModule(std::string& why) {
  static OpenVideoRecorderFunction open = nullptr;
  static std::string failure;
  static bool tried = false;
  if (!tried) {
    tried = true;
    const std::filesystem::path folder = executableFolder();
    // Beside the executable in a build, under lib/ where it is installed.
    for (const std::filesystem::path& candidate :
         {folder / "tarnbel-video.so", folder / TARNBEL_VIDEO_MODULE_FROM_BIN}) {
      std::error_code ec;
      if (!std::filesystem::exists(candidate, ec)) continue;
      void* module = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (!module) {
        failure = ::dlerror();
        break;
      }
      open = reinterpret_cast<OpenVideoRecorderFunction>(::dlsym(module, openVideoRecorderSymbol));
      if (!open) failure = candidate.string() + " has no " + openVideoRecorderSymbol;
      break;
    }
    if (!open && failure.empty())
      failure = "the video module tarnbel-video.so is not installed beside " + folder.string();
  }
  why = failure;
  return open;
}

}  // namespace hosts
