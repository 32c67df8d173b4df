// What files need of the operating system beyond the C++ library, one implementation per
// system (system_posix.cpp, system_windows.cpp). Each returns 0 or an errno value.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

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

// How many names (hard links) the file `path` names has; 0 when it does not exist.
unsigned linkCount(const std::filesystem::path& path);

// Gives the new file `temp`, open in `tempFd`, what the file `replaced` was besides its bytes,
// when there is one: its permissions on POSIX (a private file stays private), its attributes
// (hidden, system, not indexed) on Windows. Nothing when `replaced` does not exist.
int keepWhatItWas(const std::filesystem::path& replaced, int tempFd,
                  const std::filesystem::path& temp);

// Whether the file system of `folder` tells names apart only up to case: always on Windows;
// on Linux a folder with the casefold attribute (ext4, f2fs) or on a FAT, exFAT or NTFS
// mount. A folder that cannot be looked at counts as case-sensitive.
bool folderIsCaseBlind(const std::filesystem::path& folder);

// `name` (UTF-8) with each letter in upper case, as a case-blind file system compares names.
std::string upperCase(std::string_view name);

// This process's number, and whether a process `pid` is running now.
long processId();
bool processRunning(long pid);

// Makes a write that fails (a closed pipe, a file-size limit) an error the program reports
// instead of a signal that ends it.
void keepFailedWritesAsErrors();

}  // namespace files
