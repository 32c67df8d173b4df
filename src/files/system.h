// What files need of the operating system beyond the C++ library, one implementation per
// system (system_posix.cpp, system_windows.cpp). Each returns 0 or an errno value.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

namespace files {

// Creates `path` as a new empty file open for writing, in `fd`, with the permissions a plain
// create would give it; EEXIST when the name is taken, by a symbolic link too.
int createNewFile(const std::filesystem::path& path, int& fd);

// Puts what has been written to `file` on the disk.
int syncToDisk(std::FILE* file);

// Renames `from` to `to`, replacing the file there in one step.
int renameOver(const std::filesystem::path& from, const std::filesystem::path& to);

// What tells one file or folder from another: its device (volume) and its number there.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t file = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The identity of the file or folder `path` names (through symbolic links), none when it
// does not exist or cannot be looked at.
std::optional<FileIdentity> identityOf(const std::filesystem::path& path);

// Makes a write that fails (a closed pipe, a file-size limit) an error the program reports
// instead of a signal that ends it.
void keepFailedWritesAsErrors();

}  // namespace files
