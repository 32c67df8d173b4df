// Words for the program's exit codes.
#include "app/explain.h"

#include "graphics/level.h"
#include "platform/dos.h"
#include "platform/runtime.h"

namespace app {
namespace {

std::string folderName(const ExitContext& c) {
  return c.dataDirectory == "." ? "the current folder" : "the folder " + c.dataDirectory;
}

std::string dataHint(const ExitContext& c) {
  return c.dataDirectoryGiven ? "" : " (--data DIR reads the data files from DIR)";
}

}  // namespace

std::optional<std::string> explainExit(const ExitContext& c) {
  if (!c.fatal) return std::nullopt;
  const std::string level = "EDITOR.DAT";
  switch (c.code) {
    case static_cast<int>(platform::DosError::fileNotFound): {
      if (c.dataDirectoryGiven || c.foldersTried.size() < 2)
        return "tarnbel: there is no " + level + " in " + folderName(c) + dataHint(c);
      std::string places;
      for (const std::string& f : c.foldersTried) {
        if (!places.empty()) places.append(", ");
        places.append(f == "." ? "the current folder" : f);
      }
      return "tarnbel: there is no " + level + " in any of " + places + dataHint(c);
    }
    case static_cast<int>(platform::DosError::pathNotFound):
      return "tarnbel: " + folderName(c) + " does not exist, so " + level +
             " could not be read from it" + dataHint(c);
    case static_cast<int>(platform::DosError::accessDenied):
      if (c.levelFileKind) {
        return "tarnbel: " + level + " in " + folderName(c) + " is " + *c.levelFileKind +
               ", not a file: the game reads its data from regular files only";
      }
      return "tarnbel: " + level + " in " + folderName(c) + " may not be read (access denied)";
    case static_cast<int>(platform::DosError::tooManyOpenFiles):
      return "tarnbel: " + level + " could not be opened: too many open files";
    case static_cast<int>(platform::RuntimeError::readError):
      if (c.levelFileBytes) {
        return "tarnbel: " + level + " in " + folderName(c) + " is " +
               std::to_string(*c.levelFileBytes) + " bytes, shorter than the " +
               std::to_string(graphics::levelFileBytes) +
               " bytes of a level (palette, tiles and map)";
      }
      return "tarnbel: " + level + " in " + folderName(c) + " could not be read to its end";
    case static_cast<int>(platform::RuntimeError::rangeCheck):
      return "tarnbel: a value went out of its range (runtime error 201): the data or a script "
             "asked for something the game does not have";
    case static_cast<int>(platform::RuntimeError::heapOverflow):
      return "tarnbel: the game ran out of memory (runtime error 203)";
    case static_cast<int>(platform::RuntimeError::arithmeticOverflow):
      return "tarnbel: a calculation overflowed (runtime error 215)";
    default:
      return "tarnbel: the game ended with error " + std::to_string(c.code);
  }
}

}  // namespace app
