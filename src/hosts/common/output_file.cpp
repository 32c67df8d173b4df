// Temporary file, then rename.
#include "hosts/common/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace hosts {

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
  struct stat st {};
  if (::stat(path_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    if (S_ISDIR(st.st_mode)) fail("is a directory");
    // A device or a pipe (/dev/stdout, a FIFO) is written as it is: there is nothing to
    // replace, and replacing it would be wrong.
    file_ = std::fopen(path_.c_str(), "wb");
    if (!file_) fail(std::strerror(errno));
    direct_ = true;
    return;
  }
  const std::filesystem::path target(path_);
  const std::filesystem::path folder = target.parent_path();
  std::string hidden = target.filename().string();
  hidden.insert(hidden.begin(), '.');
  hidden.append(".XXXXXX");
  tempPath_ = (folder / hidden).string();
  std::vector<char> name(tempPath_.begin(), tempPath_.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) fail(std::strerror(errno));
  tempPath_ = name.data();
  // mkstemp makes the file private; an output gets the permissions a new file would get.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  file_ = ::fdopen(fd, "wb");
  if (!file_) {
    const int e = errno;
    ::close(fd);
    ::unlink(tempPath_.c_str());
    fail(std::strerror(e));
  }
}

OutputFile::~OutputFile() {
  if (committed_) return;
  if (file_) std::fclose(file_);
  if (!direct_) ::unlink(tempPath_.c_str());
}

void OutputFile::fail(const std::string& what) const {
  throw OutputError(path_ + ": cannot write: " + what);
}

void OutputFile::write(const void* bytes, std::size_t count) {
  if (error_ || count == 0) return;
  if (std::fwrite(bytes, 1, count, file_) != count) error_ = errno ? errno : EIO;
  size_ += count;
}

void OutputFile::writeAt(uint64_t offset, const void* bytes, std::size_t count) {
  if (error_) return;
  if (direct_) {
    error_ = ESPIPE;  // a header cannot be completed on a device or a pipe
    return;
  }
  if (std::fflush(file_) != 0 || std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0 ||
      std::fwrite(bytes, 1, count, file_) != count || std::fseek(file_, 0, SEEK_END) != 0) {
    error_ = errno ? errno : EIO;
  }
}

void OutputFile::commit() {
  if (committed_) return;
  if (!error_ && std::fflush(file_) != 0) error_ = errno ? errno : EIO;
  if (!error_ && !direct_ && ::fsync(::fileno(file_)) != 0) error_ = errno;
  const int closed = std::fclose(file_);
  file_ = nullptr;
  if (!error_ && closed != 0) error_ = errno ? errno : EIO;
  if (!error_ && !direct_ && std::rename(tempPath_.c_str(), path_.c_str()) != 0) error_ = errno;
  if (error_) {
    if (!direct_) ::unlink(tempPath_.c_str());
    committed_ = true;
    fail(std::strerror(error_));
  }
  committed_ = true;
}

}  // namespace hosts
