// Watching a world's sources for saves (--watch): on Linux through inotify on the folders that
// hold them, on Windows through the folders' change notifications and then the files' times,
// elsewhere by their modification times.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace app {

class SourceWatch {
 public:
  explicit SourceWatch(const std::vector<std::string>& sources);
  ~SourceWatch();
  SourceWatch(const SourceWatch&) = delete;
  SourceWatch& operator=(const SourceWatch&) = delete;

  // Watches `sources` from now on in place of the last ones (a reload may name others).
  void watch(const std::vector<std::string>& sources);
  // Whether any source was written, replaced, made or removed since the last call; never
  // waits. A folder's watch sees a save made by writing a temporary and renaming it over the
  // file, as editors do, as well as one written in place.
  bool changed();

  // A file's last write and size, as compared between two looks at it (zeros: unreadable).
  struct Stamp {
    uint64_t time = 0;
    uint64_t size = 0;
    bool operator==(const Stamp&) const = default;
  };

 private:
  std::vector<std::filesystem::path> files_;
#ifdef __linux__
  int fd_ = -1;
  std::map<int, std::filesystem::path> folders_;  // watch descriptor: folder
#else
  std::vector<Stamp> times_;
  bool settling_ = false;  // a source's stamp moved at the last look; told once it holds still
#endif
#ifdef _WIN32
  // The folders' change notifications (HANDLEs); the times are read only once one of them is
  // signalled, or at every call when a folder could not be watched.
  std::vector<void*> folders_;
  bool pollTimes_ = false;
#endif
};

}  // namespace app
