// Files on POSIX systems.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "files/system.h"

namespace files {

int createUniqueFile(std::string& pattern) {
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) return errno;
  // mkstemp makes the file private; give it the mode a plain create would have.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  ::close(fd);
  return 0;
}

int syncToDisk(std::FILE* file) {
  return ::fsync(::fileno(file)) == 0 ? 0 : errno;
}

int renameOver(const std::filesystem::path& from, const std::filesystem::path& to) {
  return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

void keepFailedWritesAsErrors() {
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace files
