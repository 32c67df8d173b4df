// Words for the program's exit codes.
#include "app/explain.h"

#include "core/fatal_sites.h"
#include "driver/program.h"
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

// What ran out of its range or its memory at each site of the program.
std::string whatFailedAt(core::FarPtr site) {
  namespace f = core::fatalSite;
  struct Site {
    core::FarPtr at;
    const char* what;
  };
  static const Site sites[] = {
      {f::levelMapAllocation, "allocating the map's 57200 bytes"},
      {f::tileBlockAllocation, "allocating the tiles' 37180 bytes"},
      {f::backgroundAllocation, "allocating the background frame"},
      {f::backBufferAllocation, "allocating the back frame"},
      {f::spriteAllocation, "allocating the sprite library"},
      {f::keyTableIndex, "a key outside the key table"},
      {f::roomRange, "a room outside the map: an actor walked off its edge"},
      {f::actorIndex, "an actor number outside the actor table"},
      {f::scriptNumber, "a number over 255 in an actor's script"},
      {f::drawOrderPosition, "a position in the drawing order outside 1 to 64"},
      {f::spriteFileSize, "SPRITELIB.DAT is larger than the 65535 bytes the game can hold"},
      {f::musicChannel, "a music channel outside the chip's nine"},
      {f::musicInstrument, "an instrument letter after N in a song"},
      {f::musicNote, "a byte in a song's pitch place that is no note"},
      {f::musicStream, "a song read past its end"},
  };
  for (const Site& s : sites)
    if (s.at == site) return s.what;
  return "";
}

}  // namespace

std::optional<std::string> explainExit(const ExitContext& c) {
  if (!c.fatal && c.code == driver::worldRefusedExitCode && c.worldFault) {
    return "tarnbel: " + std::string(driver::worldFileName) + " in " + folderName(c) +
           " is not a world this game can play: " + *c.worldFault;
  }
  if (!c.fatal) return std::nullopt;
  const std::string level = driver::levelFileName;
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
    case static_cast<int>(platform::RuntimeError::rangeCheck): {
      const std::string what = whatFailedAt(c.errorAddress);
      return "tarnbel: a value went out of its range" + (what.empty() ? "" : ": " + what);
    }
    case static_cast<int>(platform::RuntimeError::heapOverflow): {
      const std::string what = whatFailedAt(c.errorAddress);
      return "tarnbel: the game ran out of memory" + (what.empty() ? "" : ", " + what);
    }
    case static_cast<int>(platform::RuntimeError::arithmeticOverflow):
      return "tarnbel: a calculation overflowed (runtime error 215)";
    default:
      return "tarnbel: the game ended with error " + std::to_string(c.code);
  }
}

}  // namespace app
