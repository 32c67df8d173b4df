// Temporary files and their rename into place.
#include "files/replace_file.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <random>

#include "files/system.h"

namespace files {

namespace fs = std::filesystem;

namespace {

// The suffix of a temporary name: unpredictable, so that no other program can plant a file
// or a link there ahead of us, and unique between runs writing to one folder.
std::string randomSuffix() {
  static constexpr char letters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  // Seeded once per thread. The process number fills the upper 32 bits and the random device's
  // value the lower, so neither masks the other.
  static thread_local std::mt19937_64 draw{std::random_device{}() ^
                                           (static_cast<uint64_t>(::getpid()) << 32)};
  std::string s(8, 'x');
  // The subtracted 1 leaves out the literal's closing zero byte, which must not get into a name.
  for (char& c : s) c = letters[draw() % (sizeof letters - 1)];
  return s;
}

}  // namespace

std::string reason(int error) {
  std::string text = std::strerror(error);
  // The cast to unsigned char is needed because tolower is undefined for negative char values.
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

TempFile createTempBeside(const fs::path& target) {
  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  // For "song.wav" this builds ".song.wav.", to which each attempt adds its own suffix.
  std::string hidden = target.filename().string();
  hidden.insert(hidden.begin(), '.');
  hidden.push_back('.');
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path path = folder / hidden;
    // Appends to the name itself; the / operator would start a new path component.
    path += randomSuffix();
    int fd = -1;
    const int error = createNewFile(path, fd);
    if (error == 0) return {std::move(path), fd};
    // Only a name already taken is worth another draw. Other errors, such as a missing folder, end
    // the search at once.
    if (error != EEXIST)
      throw OutputError(target.string() + ": cannot create the file (" + reason(error) + ")");
  }
  throw OutputError(target.string() + ": cannot create the file (no free temporary name)");
}

std::optional<std::string> notAnOutput(const fs::path& named) {
  std::error_code ec;
  const fs::file_status st = fs::status(named, ec);
  // A path whose status cannot be read is let through here; creating the temporary file then
  // reports the real reason.
  if (ec || !fs::exists(st) || fs::is_regular_file(st)) return std::nullopt;
  return fs::is_directory(st)                                 ? "a folder"
         : fs::is_fifo(st)                                    ? "a FIFO"
         : fs::is_character_file(st) || fs::is_block_file(st) ? "a device"
         : fs::is_socket(st)                                  ? "a socket"
                                                              : "not a regular file";
}

fs::path replaceablePath(const fs::path& named) {
  if (notAnOutput(named))
    throw OutputError(named.string() + ": is not a regular file; give the name of a file to write");
  std::error_code ec;
  // A link is resolved so that the later rename replaces the file it names, not the link.
  return fs::is_symlink(named, ec) ? fs::weakly_canonical(named, ec) : named;
}

void replaceFile(const fs::path& named, const std::function<void(const fs::path& temp)>& write) {
  const fs::path path = replaceablePath(named);
  // The descriptor is closed at once, since the writer is given only the path and opens the file
  // itself.
  const TempFile temp = createTempBeside(path);
  ::close(temp.fd);
  std::error_code ec;
  try {
    write(temp.path);
  } catch (const std::exception& e) {
    // The error code overload keeps a failed removal from throwing and hiding the writer's own
    // error.
    fs::remove(temp.path, ec);
    std::string what = e.what();
    const std::string prefix = temp.path.string() + ": ";
    // The user never chose the temporary name, so "DIR/.a.wav.XXXXXXXX: disk full" becomes
    // "DIR/a.wav: disk full".
    if (what.rfind(prefix, 0) == 0) what = what.substr(prefix.size());
    throw OutputError(named.string() + ": " + what);
  }
  // Reached only when the writer returned normally, so a partly filled file is never renamed.
  if (const int error = renameOver(temp.path, path); error != 0) {
    fs::remove(temp.path, ec);
    throw OutputError(named.string() + ": cannot replace the file (" + reason(error) + ")");
  }
}

}  // namespace files
