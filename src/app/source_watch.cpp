// Seeing a world's sources saved.
#include "app/source_watch.h"

#include <algorithm>
#include <system_error>

#ifdef __linux__
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#endif
#ifdef _WIN32
#include <windows.h>
#endif

namespace app {
namespace {

namespace fs = std::filesystem;

#ifndef __linux__
// What tells a save of `file` from the last: its last write and its size. On Windows the
// write's time is read to its 100 ns, as the system keeps it: std::filesystem gives it there
// to the second only, so that a save in the same second as the one before went unseen.
SourceWatch::Stamp stampOf(const fs::path& file) {
#ifdef _WIN32
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data)) return {};
  return {
      (uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) | data.ftLastWriteTime.dwLowDateTime,
      (uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow};
#else
  std::error_code ec;
  const auto time = fs::last_write_time(file, ec);
  const auto size = fs::file_size(file, ec);
  return {static_cast<uint64_t>(time.time_since_epoch().count()),
          ec ? uint64_t{0} : static_cast<uint64_t>(size)};
#endif
}
#endif

fs::path absoluteOf(const std::string& path) {
  std::error_code ec;
  const fs::path full = fs::absolute(path, ec);
  return (ec ? fs::path(path) : full).lexically_normal();
}

}  // namespace

SourceWatch::SourceWatch(const std::vector<std::string>& sources) {
#ifdef __linux__
  fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
#endif
  watch(sources);
}

SourceWatch::~SourceWatch() {
#ifdef __linux__
  if (fd_ >= 0) close(fd_);
#endif
#ifdef _WIN32
  for (void* folder : folders_) FindCloseChangeNotification(folder);
#endif
}

void SourceWatch::watch(const std::vector<std::string>& sources) {
  files_.clear();
  for (const std::string& s : sources) files_.push_back(absoluteOf(s));
#ifdef __linux__
  if (fd_ < 0) return;
  for (const auto& [wd, folder] : folders_) inotify_rm_watch(fd_, wd);
  folders_.clear();
  for (const fs::path& file : files_) {
    const fs::path folder = file.parent_path();
    if (std::any_of(folders_.begin(), folders_.end(),
                    [&](const auto& entry) { return entry.second == folder; }))
      continue;
    const int wd = inotify_add_watch(fd_, folder.c_str(),
                                     IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE);
    if (wd >= 0) folders_[wd] = folder;
  }
#else
  times_.clear();
  for (const fs::path& file : files_) times_.push_back(stampOf(file));
  settling_ = false;
#endif
#ifdef _WIN32
  for (void* folder : folders_) FindCloseChangeNotification(folder);
  folders_.clear();
  pollTimes_ = false;
  std::vector<fs::path> seen;
  for (const fs::path& file : files_) {
    const fs::path folder = file.parent_path();
    if (std::find(seen.begin(), seen.end(), folder) != seen.end()) continue;
    seen.push_back(folder);
    // A save written in place changes the last write; one renamed over the file, its name.
    const HANDLE h = FindFirstChangeNotificationW(
        folder.c_str(), FALSE,
        FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE);
    if (h == INVALID_HANDLE_VALUE) {
      pollTimes_ = true;
    } else {
      folders_.push_back(h);
    }
  }
#endif
}

bool SourceWatch::changed() {
  bool any = false;
#ifdef __linux__
  if (fd_ < 0) return false;
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t got = read(fd_, buffer, sizeof buffer);
    if (got <= 0) break;  // EAGAIN: nothing more for now
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      const auto folder = folders_.find(event->wd);
      if (folder == folders_.end() || event->len == 0) continue;
      const fs::path file = folder->second / event->name;
      any |= std::find(files_.begin(), files_.end(), file) != files_.end();
    }
  }
#else
#ifdef _WIN32
  // A change in a folder may be another file's: the sources' times tell.
  bool signalled = pollTimes_ || settling_;
  for (void* folder : folders_) {
    if (WaitForSingleObject(folder, 0) != WAIT_OBJECT_0) continue;
    signalled = true;
    FindNextChangeNotification(folder);
  }
  if (!signalled) return false;
#endif
  bool moved = false;
  for (std::size_t i = 0; i < files_.size(); ++i) {
    const Stamp now = stampOf(files_[i]);
    if (now != times_[i]) {
      times_[i] = now;
      moved = true;
    }
  }
  // A save counts once its files look the same twice running: Windows signals a file's first
  // write, and a save still being written would be read half-made (a fault said, then the
  // real reload).
  if (moved) {
    settling_ = true;
  } else if (settling_) {
    settling_ = false;
    any = true;
  }
#endif
  return any;
}

}  // namespace app
