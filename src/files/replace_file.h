// Files written beside their place and renamed into it when whole, so that a failed or
// interrupted write never leaves a broken file where a good one was. Every output of the game
// and the asset tool goes through here, and every failure to write one is an OutputError.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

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

// Every temporary file the game and the tool make is named ".tarnbel-PID-XXXXXXXX.tmp": the
// prefix says whose it is, the process number which run made it (so that a later run can tell
// a file of a run that was killed), and a random suffix of letters and digits keeps one name
// from being guessed and planted ahead of it. The final name is not in it, so that a name as
// long as the system allows still has a temporary beside it.
inline constexpr std::string_view temporaryPrefix = ".tarnbel-";
std::string temporaryName(long pid, std::string_view suffix);
// The process that made the temporary file named `leaf`, when it is one of ours.
std::optional<long> temporaryOwner(std::string_view leaf);

// A new empty file in the folder of `target` with a temporary name, created exclusively (never
// a file or a symbolic link that is already there) with the permissions a plain create would
// give it, or those of the file at `target` when there is one (see keepWhatItWas). The caller
// owns the descriptor. Throws OutputError naming `target`.
TempFile createTempBeside(const std::filesystem::path& target);

// Removes from `folder` the temporary files of runs that have ended (their process is no
// longer running and the file is older than this one's start), which a run killed before it
// could clean up leaves behind. Returns what it removed.
std::vector<std::filesystem::path> removeStaleTemporaries(const std::filesystem::path& folder);

// What `named` is when it cannot be an output ("a folder", "a device", "a FIFO", ...), or
// nothing when it names a regular file or nothing yet. Everything but a regular file is
// refused rather than replaced or written in place, since every output is written whole beside
// its place and renamed over it. A symbolic link is judged by what it names.
std::optional<std::string> notAnOutput(const std::filesystem::path& named);

// The end of a message refusing what notAnOutput names.
inline constexpr const char* notAnOutputAdvice =
    "an output is written whole and renamed into place: give the name of a file";

// What is wrong with `named` as an output when the file there has other names (hard links):
// "has another name, NAME (a hard link)" (one in the same folder) or "has N names (hard
// links)"; nothing for a file with one name, or none yet. Such a file is refused: replacing it
// would part its names, the others keeping the old bytes, and writing it in place could leave
// it half-written. A symbolic link is judged by what it names.
std::optional<std::string> otherNames(const std::filesystem::path& named);

// The end of a message refusing what otherNames finds.
inline constexpr const char* otherNamesAdvice =
    "an output replaces its file whole, which would part the names: remove the other name "
    "first, or write to another file";

// The file `named` stands for: `named`, or the end of its chain of symbolic links, which may
// not exist yet (a dangling link is written through, creating the file it names). Throws
// OutputError for a chain of more than 40 links.
std::filesystem::path linkTarget(const std::filesystem::path& named);

// The file a write to `named` replaces: a symbolic link is written through to its file.
// Throws OutputError when notAnOutput or otherNames refuses it.
std::filesystem::path replaceablePath(const std::filesystem::path& named);

// A system error number as the end of a message: "file too large", "permission denied".
std::string reason(int error);

// Calls `write` with a temporary file beside `named` to fill, then renames it over `named`.
// On any failure the temporary is removed, `named` is left as it was, and OutputError names
// `named` with what went wrong (a writer's message about the temporary is put on `named`).
void replaceFile(const std::filesystem::path& named,
                 const std::function<void(const std::filesystem::path& temp)>& write);

}  // namespace files
