// File identities and their comparison.
#include "files/file_identity.h"

#include "files/names.h"
#include "files/replace_file.h"

namespace files {

namespace fs = std::filesystem;

std::string foldedName(std::string_view leaf) {
  // Windows drops trailing dots and spaces from every name it is given: "z.wav." opens z.wav.
  // A name of dots alone keeps them ("." and ".." are folders).
  std::size_t end = leaf.size();
  while (end > 0 && (leaf[end - 1] == '.' || leaf[end - 1] == ' ')) --end;
  return upperCase(end == 0 ? leaf : leaf.substr(0, end));
}

Identity identify(const fs::path& path) {
  Identity id;
  std::error_code ec;
  fs::path target = path;
  try {
    target = linkTarget(path);
  } catch (const OutputError&) {
    // A loop of links names no file: its own name is what it is.
  }
  id.file = identityOf(target);
  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  id.folder = identityOf(folder);
  id.caseBlind = id.folder && folderIsCaseBlind(folder);
  id.leaf = nameOf(target.filename());
  id.absolute = nameOf(fs::absolute(target, ec).lexically_normal());
  return id;
}

bool sameFile(const Identity& a, const Identity& b) {
  if (a.file || b.file) return a.file && b.file && *a.file == *b.file;
  if (a.folder && b.folder) {
    if (*a.folder != *b.folder) return false;
    return a.caseBlind ? foldedName(a.leaf) == foldedName(b.leaf) : a.leaf == b.leaf;
  }
  return a.absolute == b.absolute;
}

}  // namespace files
