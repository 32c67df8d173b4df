// DOS services (INT 21h) the engine uses: vectors, print string, files, with DOS error codes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/far_ptr.h"

namespace platform {

// Vectors, handlers and error sites are far pointers throughout the platform.
using core::FarPtr;

class Machine;

enum class DosError : uint16_t {
  none = 0,
  invalidFunction = 1,
  fileNotFound = 2,
  pathNotFound = 3,
  tooManyOpenFiles = 4,
  accessDenied = 5,
  invalidHandle = 6,
  invalidAccessCode = 12,
};

// Whether two names are one to DOS: equal without regard to case.
bool sameDosName(std::string_view a, std::string_view b);

// The host file that DOS name `name` (with '\\' or '/' between folders) stands for in `dir`:
// the exact path where it exists, else the first entry of its folder whose name matches
// without regard to case, as DOS names are case-blind; else the exact path.
std::filesystem::path resolveDosName(const std::filesystem::path& dir, std::string_view name);

// A folder held in memory in place of one on the host: each file its DOS name and its bytes,
// found as case-blind as a folder's names, read-only to the program. The game plays a world
// packed from its sources this way, with nothing written to disk.
struct MemoryFile {
  std::string name;
  std::vector<uint8_t> bytes;
};
using MemoryFolder = std::vector<MemoryFile>;

// Access codes of function 3Dh.
enum class DosAccess : uint8_t { read = 0, write = 1, readWrite = 2 };

template <typename T>
struct DosResult {
  T value{};
  DosError error = DosError::none;
  bool ok() const { return error == DosError::none; }
};

class Dos {
 public:
  // With `memoryFolder`, the current directory is that folder and `currentDirectory` is not
  // read: a name it lacks is file not found, a name with a folder in it path not found, and an
  // open for writing access denied, as for a read-only file.
  Dos(Machine& machine, std::filesystem::path currentDirectory, std::ostream* standardOutput,
      std::shared_ptr<const MemoryFolder> memoryFolder = nullptr);
  ~Dos();
  Dos(const Dos&) = delete;
  Dos& operator=(const Dos&) = delete;

  // Functions 35h and 25h.
  FarPtr getVector(uint8_t vector) const;
  void setVector(uint8_t vector, FarPtr handler);

  // Function 09h: writes `text` up to, not including, its first dollar sign.
  void printString(std::string_view text);
  // Text the runtime writes to standard output (the fatal-error report).
  void writeStandardOutput(std::string_view text);

  // Function 3Dh. `name` is relative to the current directory; letters match in any case.
  DosResult<uint16_t> open(std::string_view name, DosAccess access);
  // Function 42h to the end and back: the size of an open file.
  DosResult<uint32_t> fileSize(uint16_t handle);
  // Function 3Fh: reads up to `count` bytes; the result is how many were read (0 at the end).
  DosResult<uint16_t> read(uint16_t handle, uint8_t* buffer, uint16_t count);
  // Function 3Eh.
  DosError close(uint16_t handle);

  std::size_t openFiles() const;

 private:
  static constexpr uint16_t firstHandle = 5;  // 0 to 4 are the standard devices
  static constexpr std::size_t maxHandles = 15;

  struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  using File = std::unique_ptr<std::FILE, FileCloser>;
  // An open handle: a host file, or a file of the memory folder with its position.
  struct OpenFile {
    File host;
    const std::vector<uint8_t>* memory = nullptr;
    std::size_t position = 0;
    bool open() const { return host || memory; }
  };

  OpenFile* file(uint16_t handle);
  DosResult<uint16_t> openMemoryFile(std::string_view name, DosAccess access);
  DosResult<uint16_t> takeHandle(OpenFile opened);

  Machine& machine_;
  std::filesystem::path currentDirectory_;
  std::ostream* standardOutput_;
  std::shared_ptr<const MemoryFolder> memoryFolder_;
  std::vector<OpenFile> files_;
};

}  // namespace platform
