// Files written beside their place and renamed into it when whole, so that a failed or
// interrupted write never leaves a broken file where a good one was. Every output of the game
// and the asset tool goes through here.
#pragma once

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

namespace files {

class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A new empty file in the folder of `target`, hidden (".name.XXXXXX"), with the permissions a
// plain create would give it. Throws FileError naming `target`.
std::filesystem::path createTempBeside(const std::filesystem::path& target);

// The file a write to `named` replaces: a symbolic link is written through to its file.
// Throws FileError when it exists and is not a regular file (a device, a FIFO, a folder),
// which is refused rather than replaced.
std::filesystem::path replaceablePath(const std::filesystem::path& named);

// Calls `write` with a temporary file beside `named` to fill, then renames it over `named`.
// On any failure the temporary is removed, `named` is left as it was, and FileError names
// `named` with what went wrong (a writer's message about the temporary is put on `named`).
void replaceFile(const std::filesystem::path& named,
                 const std::function<void(const std::filesystem::path& temp)>& write);

}  // namespace files
