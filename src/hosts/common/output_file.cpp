// Temporary file, then rename.
#include "hosts/common/output_file.h"

#include "files/replace_file.h"
#include "files/system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace hosts {

// Collects output in a temporary file and puts it at its final path in commit. The constructor
// picks between that and writing a device or pipe directly. write and writeAt keep the first error
// in error_ and skip later work, so callers need to check only commit. The destructor drops
// whatever was not committed.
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
  try {
    target_ = files::replaceablePath(path_).string();
    tempPath_ = files::createTempBeside(target_).string();
  } catch (const files::FileError& e) {
    throw OutputError(std::string(e.what()));
  }
  file_ = std::fopen(tempPath_.c_str(), "wb");
  if (!file_) {
    // Saved first, because unlink may change errno. The temporary file is removed here since a
    // constructor that throws never reaches the destructor.
    const int e = errno;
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
  // Buffered bytes go out before the move, and the position returns to the end so that the next
  // write appends.
  if (std::fflush(file_) != 0 || std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0 ||
      std::fwrite(bytes, 1, count, file_) != count || std::fseek(file_, 0, SEEK_END) != 0) {
    error_ = errno ? errno : EIO;
  }
}

void OutputFile::commit() {
  if (committed_) return;
  if (!error_ && std::fflush(file_) != 0) error_ = errno ? errno : EIO;
  // Synced before the rename, so that the final name does not come to stand for data still
  // unwritten.
  if (!error_ && !direct_) error_ = files::syncToDisk(file_);
  const int closed = std::fclose(file_);
  file_ = nullptr;
  if (!error_ && closed != 0) error_ = errno ? errno : EIO;
  if (!error_ && !direct_) error_ = files::renameOver(tempPath_, target_);
  if (error_) {
    if (!direct_) ::unlink(tempPath_.c_str());
    // Set on failure too: the file is closed and the temporary one removed, which leaves the
    // destructor nothing to do.
    committed_ = true;
    fail(std::strerror(error_));
  }
  committed_ = true;
}

}  // namespace hosts
