// File identities and their comparison.
#include "files/file_identity.h"

namespace files {

namespace fs = std::filesystem;

Identity identify(const fs::path& path) {
  Identity id;
  std::error_code ec;
  // weakly_canonical resolves as much as exists, so a dangling link still yields the path it would
  // create.
  const fs::path target = fs::is_symlink(path, ec) ? fs::weakly_canonical(path, ec) : path;
  id.file = identityOf(target);
  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  id.folder = identityOf(folder);
  id.leaf = target.filename().string();
  id.absolute = fs::absolute(target, ec).lexically_normal().string();
  return id;
}

bool sameFile(const Identity& a, const Identity& b) {
  // If only one of the two exists, they cannot be the same file.
  if (a.file || b.file) return a.file && b.file && *a.file == *b.file;
  // Matches "a.wav" with "./a.wav" before either exists.
  if (a.folder && b.folder) return *a.folder == *b.folder && a.leaf == b.leaf;
  return a.absolute == b.absolute;
}

}  // namespace files
