// Files on Windows.
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdlib>

#include "files/system.h"

namespace files {

int createUniqueFile(std::string& pattern) {
  // A new file is writable by its owner and readable by the folder's users, as any other.
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) return errno;
  ::_close(fd);
  return 0;
}

int syncToDisk(std::FILE* file) {
  return ::_commit(::_fileno(file)) == 0 ? 0 : errno;
}

// The C library's rename refuses an existing target on Windows; MoveFileEx replaces it.
int renameOver(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return 0;
  switch (::GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    default:
      return EIO;
  }
}

// No signal ends a program for a failed write on Windows.
void keepFailedWritesAsErrors() {}

}  // namespace files
