// Files written beside their place and renamed into it when whole, so that a failed or
// interrupted write never leaves a broken file where a good one was. Every output of the game
// and the asset tool goes through here, and every failure to write one is an OutputError.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace files {

// The one exception of a failed output: its message names the file and what went wrong.
class OutputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A temporary file just created, open for writing.
struct TempFile {
  std::filesystem::path path;
  int fd = -1;
};

// A new empty file in the folder of `target`, hidden (".name.XXXXXX" with a random suffix),
// created exclusively (never a file or a symbolic link that is already there) with the
// permissions a plain create would give it. The caller owns the descriptor. Throws OutputError
// naming `target`.
TempFile createTempBeside(const std::filesystem::path& target);

// What `named` is when it cannot be an output ("a folder", "a device", "a FIFO", ...), or
// nothing when it names a regular file or nothing yet. Everything but a regular file is
// refused rather than replaced or written in place, since every output is written whole beside
// its place and renamed over it. A symbolic link is judged by what it names.
std::optional<std::string> notAnOutput(const std::filesystem::path& named);

// The end of a message refusing what notAnOutput names.
inline constexpr const char* notAnOutputAdvice =
    "an output is written whole and renamed into place: give the name of a file";

// The file a write to `named` replaces: a symbolic link is written through to its file.
// Throws OutputError when notAnOutput refuses it.
std::filesystem::path replaceablePath(const std::filesystem::path& named);

// A system error number as the end of a message: "file too large", "permission denied".
std::string reason(int error);

// Calls `write` with a temporary file beside `named` to fill, then renames it over `named`.
// On any failure the temporary is removed, `named` is left as it was, and OutputError names
// `named` with what went wrong (a writer's message about the temporary is put on `named`).
void replaceFile(const std::filesystem::path& named,
                 const std::function<void(const std::filesystem::path& temp)>& write);

}  // namespace files
