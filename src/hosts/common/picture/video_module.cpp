// Finding and loading the video encoders' module.
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <vector>

#include "hosts/common/picture/video_recorder.h"

#ifndef TARNBEL_VIDEO_MODULE_FROM_BIN
#define TARNBEL_VIDEO_MODULE_FROM_BIN "../lib/games/tarnbel/tarnbel-video.so"
#endif

namespace hosts {
namespace {

constexpr std::array<const char*, 4> extensions = {".mkv", ".mp4", ".webm", ".gif"};

std::filesystem::path executableFolder() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path(".") : exe.parent_path();
}

// Loaded once and kept for the rest of the process: its code must outlive every recorder.
OpenVideoRecorderFunction loadModule(std::string& why) {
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

}  // namespace

bool knownVideoExtension(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return std::find(extensions.begin(), extensions.end(), ext) != extensions.end();
}

std::unique_ptr<VideoRecorder> openVideoRecorder(const std::string& path,
                                                 const VideoOptions& options) {
  if (!knownVideoExtension(path))
    throw files::OutputError(
        path + ": cannot record the video: the name must end in .mkv, .mp4, .webm or .gif");
  if (options.frameClocks == 0)
    throw files::OutputError(path + ": cannot record the video: no frame rate");
  std::string why;
  const OpenVideoRecorderFunction open = loadModule(why);
  if (!open) throw files::OutputError(path + ": cannot record the video: " + why);
  std::string error;
  std::unique_ptr<VideoRecorder> recorder(open(path.c_str(), &options, &error));
  if (!recorder) throw files::OutputError(error);
  return recorder;
}

}  // namespace hosts
