// An output written beside its final place and renamed into it only when complete, so that a
// failed or interrupted run never leaves a half-written file where a good one was. Every file
// the game writes (sound files, clips, screenshots, the recording) is one of these.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <streambuf>
#include <string>

#include "files/replace_file.h"

namespace files {

class OutputFile {
 public:
  // Creates the temporary file in the folder of `path` (UTF-8; see createTempBeside). Throws
  // OutputError naming `path`, also when replaceablePath refuses it or `path` is empty.
  explicit OutputFile(std::string path);
  // Removes the temporary file unless committed.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Write errors are remembered and reported by commit; after one, writes do nothing.
  void write(const void* bytes, std::size_t count);
  void write(const std::string& text) { write(text.data(), text.size()); }
  // Writes at `offset` from the start, over bytes already written or past the end, without
  // moving where write appends.
  void writeAt(uint64_t offset, const void* bytes, std::size_t count);
  // Hands what is buffered to the system, so that a crash keeps it in the temporary file.
  void flush();
  uint64_t size() const { return size_; }
  // The system's error number of the first failed write, 0 while none has failed.
  int error() const { return error_; }
  // Flushes, closes and renames into place. Throws OutputError "PATH: cannot write: REASON"
  // for any failure on the way, leaving whatever was at `path` before untouched and no
  // temporary file behind.
  void commit();
  const std::string& path() const { return path_; }
  const std::string& tempPath() const { return tempPath_; }

 private:
  void remember(int error) {
    if (!error_) error_ = error ? error : EIO;
  }

  void removeTemp();

  std::string path_;
  std::string tempPath_;
  std::filesystem::path temp_;
  std::filesystem::path target_;  // what the rename replaces: the path, or the file a link names
  std::FILE* file_ = nullptr;
  uint64_t size_ = 0;
  int error_ = 0;
  bool committed_ = false;
};

// An output stream's buffer over an OutputFile, for writers that speak std::ostream. A flush of
// the stream flushes the file. `file` must outlive it.
class OutputFileBuf : public std::streambuf {
 public:
  explicit OutputFileBuf(OutputFile& file) : file_(file) {}

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

 private:
  OutputFile& file_;
};

}  // namespace files
