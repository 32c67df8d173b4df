// Temporary files and their rename into place.
#include "files/replace_file.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "files/system.h"

namespace files {

namespace fs = std::filesystem;

fs::path createTempBeside(const fs::path& target) {
  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  std::string hidden = target.filename().string();
  hidden.insert(hidden.begin(), '.');
  hidden.append(".XXXXXX");
  std::string pattern = (folder / hidden).string();
  if (const int error = createUniqueFile(pattern); error != 0)
    throw FileError(target.string() + ": cannot create the file (" + std::strerror(error) + ")");
  return pattern;
}

fs::path replaceablePath(const fs::path& named) {
  std::error_code ec;
  fs::path path = fs::is_symlink(named, ec) ? fs::weakly_canonical(named, ec) : named;
  const fs::file_status status = fs::status(path, ec);
  if (fs::exists(status) && !fs::is_regular_file(status))
    throw FileError(named.string() + ": is not a regular file; give the name of a file to write");
  return path;
}

void replaceFile(const fs::path& named, const std::function<void(const fs::path& temp)>& write) {
  const fs::path path = replaceablePath(named);
  const fs::path temp = createTempBeside(path);
  std::error_code ec;
  try {
    write(temp);
  } catch (const std::exception& e) {
    fs::remove(temp, ec);
    std::string what = e.what();
    const std::string prefix = temp.string() + ": ";
    if (what.rfind(prefix, 0) == 0) what = what.substr(prefix.size());
    throw FileError(named.string() + ": " + what);
  }
  if (const int error = renameOver(temp, path); error != 0) {
    fs::remove(temp, ec);
    throw FileError(named.string() + ": cannot replace the file (" + std::strerror(error) + ")");
  }
}

}  // namespace files
