// Files on POSIX systems.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include "files/system.h"

namespace files {

// Each function wraps one C library call and, identityOf apart, returns 0 or the errno of a failed
// call.
int createNewFile(const std::filesystem::path& path, int& fd) {
  // O_EXCL: a name that exists, a symbolic link included, is never opened.
  fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  return fd >= 0 ? 0 : errno;
}

int syncToDisk(std::FILE* file) {
  // fsync covers only bytes that have reached the descriptor, so the caller must fflush the stream
  // first.
  return ::fsync(::fileno(file)) == 0 ? 0 : errno;
}

int renameOver(const std::filesystem::path& from, const std::filesystem::path& to) {
  return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

std::optional<FileIdentity> identityOf(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

void keepFailedWritesAsErrors() {
  // With the signals ignored, the write itself fails, with EFBIG here and EPIPE below.
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace files
