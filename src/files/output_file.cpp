// Temporary file, then rename.
#include "files/output_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "files/names.h"
#include "files/system.h"

namespace files {

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
  if (path_.empty()) throw OutputError("an output needs a file name, not an empty one");
  // Links are followed before the temporary is made, so that it lies in the folder of the file it
  // replaces and the rename stays within that folder.
  target_ = replaceablePath(pathOf(path_));
  TempFile temp = createTempBeside(target_);
  temp_ = std::move(temp.path);
  tempPath_ = nameOf(temp_);
  file_ = ::fdopen(temp.fd, "wb");
  if (!file_) {
    const int e = errno;
    ::close(temp.fd);
    // The destructor does not run for a constructor that throws, so the temporary has to be
    // removed here.
    removeTemp();
    throw OutputError(path_ + ": cannot write: " + reason(e));
  }
}

OutputFile::~OutputFile() {
  if (committed_) return;
  if (file_) std::fclose(file_);
  removeTemp();
}

void OutputFile::removeTemp() {
  std::error_code ec;
  std::filesystem::remove(temp_, ec);
}

void OutputFile::write(const void* bytes, std::size_t count) {
  if (error_ || count == 0) return;
  errno = 0;
  if (std::fwrite(bytes, 1, count, file_) != count) remember(errno);
  size_ += count;
}

void OutputFile::writeAt(uint64_t offset, const void* bytes, std::size_t count) {
  if (error_) return;
  errno = 0;
  if (std::fflush(file_) != 0 || ::fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0 ||
      std::fwrite(bytes, 1, count, file_) != count || std::fflush(file_) != 0 ||
      ::fseeko(file_, 0, SEEK_END) != 0) {
    remember(errno);
    return;
  }
  // Ten bytes at 95 in a file of 100 make the size 105; four at 40 leave it at 100.
  if (offset + count > size_) size_ = offset + count;
}

void OutputFile::flush() {
  if (error_) return;
  errno = 0;
  if (std::fflush(file_) != 0) remember(errno);
}

void OutputFile::commit() {
  if (committed_) return;
  // From here the destructor does nothing, so file_ is closed only once and the failure branch
  // below must remove the temporary itself.
  committed_ = true;
  flush();
  // Synced after the flush has emptied the stdio buffer and before the rename, so that the final
  // name does not come to stand for bytes not yet on the disk.
  if (const int e = error_ ? 0 : syncToDisk(file_)) remember(e);
  errno = 0;
  if (std::fclose(file_) != 0) remember(errno);
  file_ = nullptr;
  if (const int e = error_ ? 0 : renameOver(temp_, target_)) remember(e);
  if (error_) {
    removeTemp();
    throw OutputError(path_ + ": cannot write: " + reason(error_));
  }
}

OutputFileBuf::int_type OutputFileBuf::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char byte = traits_type::to_char_type(c);
  file_.write(&byte, 1);
  return c;
}

std::streamsize OutputFileBuf::xsputn(const char* s, std::streamsize n) {
  file_.write(s, static_cast<std::size_t>(n));
  // All n count as taken even after a failed write: the error waits in the OutputFile until commit
  // throws it.
  return n;
}

int OutputFileBuf::sync() {
  file_.flush();
  return 0;
}

}  // namespace files
