// Finding and loading the video encoders' module.
#include <algorithm>
#include <array>
#include <filesystem>

#include "files/names.h"
#include "hosts/common/picture/video_module_loader.h"
#include "hosts/common/picture/video_recorder.h"

namespace hosts {
namespace {

// Vets a clip's name and options, then has the encoders' module open a recorder. The checks run
// before the load, so a bad name or a missing frame rate costs no loading of FFmpeg. Each refusal
// here leaves as files::OutputError.
constexpr std::array<const char*, 4> extensions = {".mkv", ".mp4", ".webm", ".gif"};

}  // namespace

bool knownVideoExtension(const std::string& path) {
  std::string ext = files::nameOf(files::pathOf(path).extension());
  // Folding to lower case lets "RUN.MKV" match ".mkv". The cast to unsigned char matters: tolower
  // is undefined for a negative char.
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
  const OpenVideoRecorderFunction open = loadVideoModule(why);
  if (!open) throw files::OutputError(path + ": cannot record the video: " + why);
  std::string error;
  // The entry returns a raw pointer, owned here from the start. Its error text is thrown without
  // `path` in front, so it has to name the file itself.
  std::unique_ptr<VideoRecorder> recorder(open(path.c_str(), &options, &error));
  if (!recorder) throw files::OutputError(error);
  return recorder;
}

}  // namespace hosts
