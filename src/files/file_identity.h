// Telling whether two paths name one file: by what the files are, not how they are spelt.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "files/system.h"

namespace files {

// A file by what it is. Where it exists: its device and number there. Where it does not
// (yet): its folder's identity and its name there (UTF-8), compared as that folder's file
// system compares names, or its absolute path when the folder is missing too.
struct Identity {
  std::optional<FileIdentity> file;
  std::optional<FileIdentity> folder;
  std::string leaf;
  bool caseBlind = false;  // the folder tells names apart only up to case (folderIsCaseBlind)
  std::string absolute;
};

// The name a case-blind file system files `leaf` under: trailing dots and spaces dropped, as
// Windows drops them, and every letter in upper case. Two names that fold alike are one file
// there: "r.txt" and "R.TXT", "z.wav" and "z.wav.", "Ω.wav" and "ω.wav".
std::string foldedName(std::string_view leaf);

// What `path` names. A symbolic link stands for what it names: the file written through it,
// or the one that writing through a dangling link would create.
Identity identify(const std::filesystem::path& path);

// Whether two identities are one file, existing or to be created.
bool sameFile(const Identity& a, const Identity& b);
inline bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  return sameFile(identify(a), identify(b));
}

}  // namespace files
