// Files on POSIX systems.
#include <fcntl.h>
#include <locale.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wctype.h>
#ifdef __linux__
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/vfs.h>
#endif

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "files/names.h"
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

std::FILE* openFile(const std::filesystem::path& path, const char* mode) {
  return std::fopen(path.c_str(), mode);
}

std::vector<std::string> programArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

std::optional<std::string> environmentValue(const char* name) {
  const char* v = std::getenv(name);
  if (!v || !*v) return std::nullopt;
  return std::string(v);
}

unsigned linkCount(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return 0;
  return static_cast<unsigned>(st.st_nlink);
}

int keepWhatItWas(const std::filesystem::path& replaced, int tempFd,
                  const std::filesystem::path& /*temp*/) {
  struct stat st {};
  if (::stat(replaced.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  // The owner first (where this process may give it: its own group, or any as root), since a
  // change of owner may clear permission bits.
  if ((st.st_uid != ::geteuid() || st.st_gid != ::getegid()) &&
      ::fchown(tempFd, st.st_uid, st.st_gid) != 0) {
    // Refused: the new file stays this process's, with the old one's permissions.
  }
  // The permission bits alone: set-user and set-group bits are not carried to a new file.
  return ::fchmod(tempFd, st.st_mode & 0777) == 0 ? 0 : errno;
}

bool folderIsCaseBlind(const std::filesystem::path& folder) {
#ifdef __linux__
  struct statfs fs {};
  if (::statfs(folder.c_str(), &fs) == 0) {
    switch (static_cast<unsigned long>(fs.f_type)) {
      case 0x4d44:      // FAT (msdos, vfat)
      case 0x2011bab0:  // exFAT
      case 0x5346544e:  // NTFS (ntfs-3g reports fuseblk, which may be anything)
      case 0x7366746e:  // NTFS (ntfs3)
        return true;
      default:
        break;
    }
  }
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  const bool known = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  ::close(fd);
  return known && (flags & FS_CASEFOLD_FL) != 0;
#else
  (void)folder;
  return false;
#endif
}

std::string upperCase(std::string_view name) {
  // Letters outside ASCII need a UTF-8 locale's table; C.UTF-8 is built into the C library.
  static const locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
  std::string out;
  out.reserve(name.size());
  std::size_t i = 0;
  while (i < name.size()) {
    const auto byte = static_cast<unsigned char>(name[i]);
    const int length = byte < 0x80         ? 1
                       : (byte >> 5) == 6  ? 2
                       : (byte >> 4) == 14 ? 3
                       : (byte >> 3) == 30 ? 4
                                           : 0;
    uint32_t code = length == 1   ? byte
                    : length == 2 ? byte & 0x1f
                    : length == 3 ? byte & 0x0f
                                  : byte & 0x07;
    bool whole = length > 0 && i + length <= name.size();
    for (int k = 1; whole && k < length; ++k) {
      const auto next = static_cast<unsigned char>(name[i + k]);
      whole = (next & 0xc0) == 0x80;
      code = code << 6 | (next & 0x3f);
    }
    if (!whole) {  // not UTF-8: the byte as it is
      out.push_back(name[i++]);
      continue;
    }
    i += static_cast<std::size_t>(length);
    if (length == 1) {
      out.push_back(static_cast<char>(byte >= 'a' && byte <= 'z' ? byte - 'a' + 'A' : byte));
      continue;
    }
    if (utf8) code = static_cast<uint32_t>(::towupper_l(static_cast<wint_t>(code), utf8));
    if (code < 0x80) {  // ı and ſ have ASCII capitals
      out.push_back(static_cast<char>(code));
      continue;
    }
    if (code < 0x800) {
      out.push_back(static_cast<char>(0xc0 | code >> 6));
    } else if (code < 0x10000) {
      out.push_back(static_cast<char>(0xe0 | code >> 12));
      out.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3f)));
    } else {
      out.push_back(static_cast<char>(0xf0 | code >> 18));
      out.push_back(static_cast<char>(0x80 | (code >> 12 & 0x3f)));
      out.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3f)));
    }
    out.push_back(static_cast<char>(0x80 | (code & 0x3f)));
  }
  return out;
}

long processId() {
  return static_cast<long>(::getpid());
}

bool processRunning(long pid) {
  return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

void keepFailedWritesAsErrors() {
  // With the signals ignored, the write itself fails, with EFBIG here and EPIPE below.
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace files
