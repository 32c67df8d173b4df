// Temporary files and their rename into place.
#include "files/replace_file.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <random>

#include "files/names.h"
#include "files/system.h"

namespace files {

namespace fs = std::filesystem;

namespace {

// The suffix of a temporary name: unpredictable, so that no other program can plant a file
// or a link there ahead of us, and unique between runs writing to one folder.
constexpr std::size_t suffixLength = 8;

std::string randomSuffix() {
  static constexpr char letters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  // Seeded once in each thread. The process number goes into the upper half of the seed, so that
  // two processes differ even if random_device gives both the same value.
  static thread_local std::mt19937_64 draw{std::random_device{}() ^
                                           (static_cast<uint64_t>(processId()) << 32)};
  std::string s(suffixLength, 'x');
  // sizeof counts the closing NUL too: 63 less 1 leaves 62 letters, indexes 0 to 61.
  for (char& c : s) c = letters[draw() % (sizeof letters - 1)];
  return s;
}

}  // namespace

std::string reason(int error) {
  std::string text = std::strerror(error);
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

// Process 4711 with the suffix "aB3dE6gH" gives ".tarnbel-4711-aB3dE6gH.tmp". temporaryOwner reads
// this form back, so the two must change together.
std::string temporaryName(long pid, std::string_view suffix) {
  return std::string(temporaryPrefix) + std::to_string(pid) + "-" + std::string(suffix) + ".tmp";
}

std::optional<long> temporaryOwner(std::string_view leaf) {
  if (leaf.substr(0, temporaryPrefix.size()) != temporaryPrefix) return std::nullopt;
  leaf.remove_prefix(temporaryPrefix.size());
  long pid = 0;
  const auto [end, error] = std::from_chars(leaf.data(), leaf.data() + leaf.size(), pid);
  // A number too large for a long sets error, and one such as "-5" parses but is turned away by
  // pid <= 0.
  if (error != std::errc{} || end == leaf.data() || pid <= 0) return std::nullopt;
  const std::string_view rest(end, static_cast<std::size_t>(leaf.data() + leaf.size() - end));
  // "-", a suffix of the letters randomSuffix draws, ".tmp": nothing else is the game's.
  if (rest.size() != 1 + suffixLength + 4 || rest.front() != '-' ||
      rest.substr(1 + suffixLength) != ".tmp")
    return std::nullopt;
  for (const char c : rest.substr(1, suffixLength))
    if (!std::isalnum(static_cast<unsigned char>(c))) return std::nullopt;
  return pid;
}

TempFile createTempBeside(const fs::path& target) {
  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  // Each attempt draws a new suffix. Only a name already taken is worth another try; other errors
  // are thrown at once.
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path path = folder / pathOf(temporaryName(processId(), randomSuffix()));
    int fd = -1;
    const int error = createNewFile(path, fd);
    if (error == EEXIST) continue;
    if (error != 0)
      throw OutputError(nameOf(target) + ": cannot create the file (" + reason(error) + ")");
    // Done while the file is still empty, so that no byte of a private file is ever written under
    // wider permissions. On failure the caller receives neither descriptor nor path, so both are
    // disposed of here.
    if (const int kept = keepWhatItWas(target, fd, path); kept != 0) {
      ::close(fd);
      std::error_code ec;
      fs::remove(path, ec);
      throw OutputError(nameOf(target) + ": cannot give the new file the old one's permissions (" +
                        reason(kept) + ")");
    }
    return {std::move(path), fd};
  }
  throw OutputError(nameOf(target) + ": cannot create the file (no free temporary name)");
}

std::vector<fs::path> removeStaleTemporaries(const fs::path& folder) {
  std::vector<fs::path> removed;
  const auto now = fs::file_time_type::clock::now();
  const long own = processId();
  std::error_code ec;
  // A folder that cannot be opened sets ec, which skips the loop and returns an empty list.
  for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end;
       !ec && it != end; it.increment(ec)) {
    // Kept apart from ec, so that one entry that cannot be read or removed is passed over without
    // ending the scan.
    std::error_code entryError;
    if (!it->is_regular_file(entryError)) continue;
    const std::optional<long> pid = temporaryOwner(nameOf(it->path().filename()));
    // A temporary of this process or of another running one may still be being written, so it
    // stays.
    if (!pid || *pid == own || processRunning(*pid)) continue;
    // One made since this process started may be of a process that has just begun with a
    // number a process before it had.
    const auto written = fs::last_write_time(it->path(), entryError);
    if (entryError || written >= now) continue;
    if (fs::remove(it->path(), entryError)) removed.push_back(it->path());
  }
  return removed;
}

std::optional<std::string> notAnOutput(const fs::path& named) {
  std::error_code ec;
  // status follows links, so a link to a folder is "a folder", while a dangling link does not
  // exist and passes as a name yet to be created.
  const fs::file_status st = fs::status(named, ec);
  if (ec || !fs::exists(st) || fs::is_regular_file(st)) return std::nullopt;
  return fs::is_directory(st)                                 ? "a folder"
         : fs::is_fifo(st)                                    ? "a FIFO"
         : fs::is_character_file(st) || fs::is_block_file(st) ? "a device"
         : fs::is_socket(st)                                  ? "a socket"
                                                              : "not a regular file";
}

std::optional<std::string> otherNames(const fs::path& named) {
  fs::path file;
  try {
    file = linkTarget(named);
  } catch (const OutputError&) {
    return std::nullopt;  // a loop of links names no file, and is refused when written
  }
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return std::nullopt;  // a folder's links are its own
  const unsigned links = linkCount(file);
  if (links < 2) return std::nullopt;
  // Another name in the same folder is named; one elsewhere cannot be found short of a search
  // of the whole volume.
  const std::optional<FileIdentity> id = identityOf(file);
  fs::path folder = file.parent_path();
  if (folder.empty()) folder = ".";
  for (fs::directory_iterator it(folder, ec), end; id && !ec && it != end; it.increment(ec)) {
    // The file's own entry has the same identity and would otherwise be reported as its other
    // name.
    if (it->path().filename() == file.filename()) continue;
    std::error_code entryError;
    // A symbolic link to the file would show the same identity too, but it is not a hard link and
    // is not counted in `links`.
    if (it->is_symlink(entryError) || !it->is_regular_file(entryError)) continue;
    if (identityOf(it->path()) == id) {
      // The other name is spelt as the caller spelt this one: for "a.wav" the scan of "." finds
      // "./b.wav", and the message says "b.wav". When `named` is a link from another folder, the
      // path found by the scan is given.
      const fs::path other = named.parent_path() == file.parent_path()
                                 ? named.parent_path() / it->path().filename()
                                 : it->path();
      return "has another name, " + nameOf(other) + " (a hard link)";
    }
  }
  return "has " + std::to_string(links) + " names (hard links)";
}

fs::path linkTarget(const fs::path& named) {
  fs::path path = named;
  std::error_code ec;
  // As the system follows links when it opens a name: at most 40 of them.
  for (int hops = 0; hops < 40; ++hops) {
    // Also false for a name that does not exist, which is how the end of a dangling chain is
    // returned.
    if (!fs::is_symlink(path, ec)) return path;
    const fs::path to = fs::read_symlink(path, ec);
    if (ec) return path;
    // A relative link counts from the folder the link is in, not the current one: "a/x.wav"
    // holding "../b/y.wav" leads to "b/y.wav".
    path = to.is_absolute() ? to : (path.parent_path() / to).lexically_normal();
  }
  throw OutputError(nameOf(named) + ": cannot follow the symbolic link (too many levels)");
}

fs::path replaceablePath(const fs::path& named) {
  if (notAnOutput(named))
    throw OutputError(nameOf(named) + ": is not a regular file; give the name of a file to write");
  if (const std::optional<std::string> others = otherNames(named))
    throw OutputError(nameOf(named) + ": " + *others + "; " + otherNamesAdvice);
  // A loop of links passes both checks above, since neither can find a file there; it is refused
  // here, by the exception linkTarget throws.
  return linkTarget(named);
}

void replaceFile(const fs::path& named, const std::function<void(const fs::path& temp)>& write) {
  const fs::path path = replaceablePath(named);
  // Only the name is handed on: the descriptor is closed at once, and `write` opens the file again
  // by its path.
  const TempFile temp = createTempBeside(path);
  ::close(temp.fd);
  std::error_code ec;
  try {
    write(temp.path);
  } catch (const std::exception& e) {
    fs::remove(temp.path, ec);
    std::string what = e.what();
    const std::string prefix = nameOf(temp.path) + ": ";
    // The caller never chose the temporary's name, so "TEMP: disk full" from the writer becomes
    // "NAME: disk full".
    if (what.rfind(prefix, 0) == 0) what = what.substr(prefix.size());
    throw OutputError(nameOf(named) + ": " + what);
  }
  if (const int error = renameOver(temp.path, path); error != 0) {
    // The result in ec is ignored, so that the error reported is the one that stopped the rename.
    fs::remove(temp.path, ec);
    throw OutputError(nameOf(named) + ": cannot replace the file (" + reason(error) + ")");
  }
}

}  // namespace files
