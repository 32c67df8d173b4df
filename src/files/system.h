// What files need of the operating system beyond the C++ library, one implementation per
// system (system_posix.cpp, system_windows.cpp). Each returns 0 or an errno value.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

namespace files {

// Creates a new empty file from `pattern`, a name ending in XXXXXX that is changed in place
// into one not taken, with the permissions a plain create would give it.
int createUniqueFile(std::string& pattern);

// Puts what has been written to `file` on the disk.
int syncToDisk(std::FILE* file);

// Renames `from` to `to`, replacing the file there in one step.
int renameOver(const std::filesystem::path& from, const std::filesystem::path& to);

// Makes a write that fails (a closed pipe, a file-size limit) an error the program reports
// instead of a signal that ends it.
void keepFailedWritesAsErrors();

}  // namespace files
