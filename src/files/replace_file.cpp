// Temporary files and their rename into place.
#include "files/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <random>

namespace files {

namespace fs = std::filesystem;

namespace {

#ifndef O_NOFOLLOW
constexpr int O_NOFOLLOW = 0;
#endif
#ifndef O_CLOEXEC
constexpr int O_CLOEXEC = 0;
#endif

// The suffix of a temporary name: unpredictable, so that no other program can plant a file
// or a link there ahead of us, and unique between runs writing to one folder.
std::string randomSuffix() {
  static constexpr char letters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static thread_local std::mt19937_64 draw{std::random_device{}() ^
                                           (static_cast<uint64_t>(::getpid()) << 32)};
  std::string s(8, 'x');
  for (char& c : s) c = letters[draw() % (sizeof letters - 1)];
  return s;
}

}  // namespace

std::string reason(int error) {
  std::string text = std::strerror(error);
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

TempFile createTempBeside(const fs::path& target) {
  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  std::string hidden = target.filename().string();
  hidden.insert(hidden.begin(), '.');
  hidden.push_back('.');
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path path = folder / hidden;
    path += randomSuffix();
    // O_EXCL: a name that exists, a symbolic link included, is never opened.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) return {std::move(path), fd};
    if (errno != EEXIST)
      throw OutputError(target.string() + ": cannot create the file (" + reason(errno) + ")");
  }
  throw OutputError(target.string() + ": cannot create the file (no free temporary name)");
}

std::optional<std::string> notAnOutput(const fs::path& named) {
  struct stat st {};
  if (::stat(named.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return std::nullopt;
  return S_ISDIR(st.st_mode)                          ? "a folder"
         : S_ISFIFO(st.st_mode)                       ? "a FIFO"
         : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "a device"
         : S_ISSOCK(st.st_mode)                       ? "a socket"
                                                      : "not a regular file";
}

fs::path replaceablePath(const fs::path& named) {
  if (notAnOutput(named))
    throw OutputError(named.string() + ": is not a regular file; give the name of a file to write");
  std::error_code ec;
  return fs::is_symlink(named, ec) ? fs::weakly_canonical(named, ec) : named;
}

void replaceFile(const fs::path& named, const std::function<void(const fs::path& temp)>& write) {
  const fs::path path = replaceablePath(named);
  const TempFile temp = createTempBeside(path);
  ::close(temp.fd);
  std::error_code ec;
  try {
    write(temp.path);
  } catch (const std::exception& e) {
    fs::remove(temp.path, ec);
    std::string what = e.what();
    const std::string prefix = temp.path.string() + ": ";
    if (what.rfind(prefix, 0) == 0) what = what.substr(prefix.size());
    throw OutputError(named.string() + ": " + what);
  }
  if (::rename(temp.path.c_str(), path.c_str()) != 0) {
    const int error = errno;
    fs::remove(temp.path, ec);
    throw OutputError(named.string() + ": cannot replace the file (" + reason(error) + ")");
  }
}

}  // namespace files
