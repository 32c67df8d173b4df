// A file written beside its final place and renamed into it only when complete, so that a
// failed or interrupted run never leaves a half-written file where a good one was. A path
// naming a device or a pipe is written in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace hosts {

class OutputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class OutputFile {
 public:
  // Creates a temporary file in the folder of `path`. Throws OutputError naming `path`.
  explicit OutputFile(std::string path);
  // Removes the temporary file unless committed.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Write errors are remembered and reported by commit.
  void write(const void* bytes, std::size_t count);
  void write(const std::string& text) { write(text.data(), text.size()); }
  // Overwrites bytes already written, at `offset` from the start.
  void writeAt(uint64_t offset, const void* bytes, std::size_t count);
  uint64_t size() const { return size_; }
  // Flushes, closes and renames into place. Throws OutputError for any failure on the way,
  // leaving whatever was at `path` before untouched.
  void commit();
  const std::string& path() const { return path_; }

 private:
  [[noreturn]] void fail(const std::string& what) const;

  std::string path_;
  std::string tempPath_;
  std::FILE* file_ = nullptr;
  uint64_t size_ = 0;
  int error_ = 0;
  bool committed_ = false;
  bool direct_ = false;  // an existing device or pipe, written in place
};

}  // namespace hosts
