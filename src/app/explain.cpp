// Words for the program's exit codes.
#include "app/explain.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "actors/player_actor.h"
#include "core/fatal_sites.h"
#include "driver/program.h"
#include "driver/world_file.h"
#include "files/names.h"
#include "graphics/file_look.h"
#include "graphics/level.h"
#include "platform/dos.h"
#include "platform/runtime.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// A dataPlace set by the caller wins over the folder's name, and the result is worded to fit after
// "in" in the messages below.
std::string folderName(const ExitContext& c) {
  if (c.dataPlace) return *c.dataPlace;
  return c.data.name == "." ? "the current folder" : "the folder " + c.data.name;
}

// The largest data file looked at whole; a level is 94576 bytes and a library at most 65535.
constexpr uint64_t largestLook = levelLookLimitBytes;

// The bytes of the regular file `path`, or nothing when it cannot be read whole.
std::optional<std::vector<uint8_t>> contents(const fs::path& path) {
  std::error_code ec;
  // The tests run left to right: the size is asked only of a regular file, and a file above the
  // limit is given up before a byte of it is read.
  if (!fs::is_regular_file(path, ec) || fs::file_size(path, ec) > largestLook || ec)
    return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

// The hint is left out when --data was already used, since the player then knows the option.
std::string dataHint(const ExitContext& c) {
  return c.dataDirectoryGiven ? "" : " (--data DIR reads the data files from DIR)";
}

// What ran out of its range or its memory at `site`, in the site's own words; "" for an address
// that is no site, or a site the error's code explains.
std::string whatFailedAt(core::FarPtr site) {
  const core::FatalSite* known = core::fatalSiteAt(site);
  return known && known->words ? known->words : "";
}

// "A to B", or "A" alone.
std::string spriteRange(long first, long last) {
  return first == last ? std::to_string(first)
                       : std::to_string(first) + " to " + std::to_string(last);
}

// A line for each actor of `world` drawn from sprites a library of `count` lacks: the game
// draws nothing for a number beyond its table, so such an actor walks unseen (or flickers,
// its missing frames left out). The boomerang's row is drawn only in flight, from the game's
// own sprites 25 to 27, whatever its row says.
std::vector<std::string> spriteBlockWarnings(const driver::WorldFile& world, std::size_t count,
                                             const std::string& place) {
  std::vector<std::string> lines;
  // An empty library is worded apart, because count is unsigned and count - 1 would wrap round at
  // 0.
  const std::string holds = count == 0 ? "none" : "0 to " + std::to_string(count - 1);
  for (std::size_t i = 0; i < world.actors.size(); ++i) {
    const driver::WorldActor& a = world.actors[i];
    // The boomerang is known by its place alone: it is the last actor in the world's list.
    const bool boomerang = i + 1 == world.actors.size();
    const long first = boomerang ? actors::boomerangSprite : a.spriteBase;
    // Both ends are inclusive, hence the - 1: an actor with spriteBase 12 covers 12 sprites, 12 to
    // 23, and the boomerang covers 3.
    const long last = first + (boomerang ? 3 : 12) - 1;
    std::vector<std::string> lacking;
    // A block can stick out below zero. With first -4 and last 7 the missing part is -4 to -1; a
    // block wholly below zero is cut at its own last sprite by the min.
    if (first < 0) lacking.push_back(spriteRange(first, std::min(last, -1L)));
    // The other end: with a count of 96, a block from 90 to 101 lacks 96 to 101, and one from 100
    // to 111 lacks all of it, as the max keeps the start at 100.
    if (last >= static_cast<long>(count))
      lacking.push_back(spriteRange(std::max(first, static_cast<long>(count)), last));
    if (lacking.empty()) continue;
    std::string who = "actor " + std::to_string(i + 1);
    if (!a.name.empty()) who += " \"" + a.name + "\"";
    if (boomerang) who += " (the boomerang)";
    // True when the block starts at or past the count or ends below zero, so the message can say
    // the actor is never seen instead of listing missing frames.
    const bool none = first >= static_cast<long>(count) || last < 0;
    std::string line = "tarnbel: " + std::string(driver::worldFileName) + " in " + place + ": " +
                       who + " is drawn from sprites " + spriteRange(first, last) + ", ";
    if (none) {
      line += "which " + std::string(driver::spriteFileName) + " lacks (it holds " + holds +
              "): it will not be seen";
    } else {
      line += "of which " + std::string(driver::spriteFileName) + " lacks " + lacking.front();
      // lacking holds at most two ranges, the one below zero and then the one past the count; with
      // a single range, back would repeat front.
      if (lacking.size() > 1) line += " and " + lacking.back();
      line += " (it holds " + holds + "): those frames will not be drawn";
    }
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

// Fills in the fields that dataFileWarnings and explainExit read, so it has to run before them.
// The kind and the fault are reset first, which lets the same context be looked at again.
void lookAtLevelFile(ExitContext& c) {
  std::error_code ec;
  const fs::path& folder = c.data.path;
  c.dataDirectoryIsFile =
      c.dataDirectoryGiven && fs::exists(folder, ec) && !fs::is_directory(folder, ec);
  const fs::path& level = c.data.level;
  c.levelFileKind.reset();
  c.levelFileFault.reset();
  // symlink_status does not follow links, so a link whose target is gone still counts as present
  // and ends up below as "not a regular file". A world played from memory has an empty level path
  // and returns here.
  if (!fs::exists(fs::symlink_status(level, ec))) return;
  const fs::file_status st = fs::status(level, ec);
  if (fs::is_regular_file(st)) {
    // Without levelBytes (a file over the look limit, or one that could not be read) no fault is
    // set.
    if (c.data.levelBytes) c.levelFileFault = graphics::levelFileFault(*c.data.levelBytes);
    return;
  }
  if (fs::is_directory(st))
    c.levelFileKind = "a folder";
  else if (fs::is_fifo(st))
    c.levelFileKind = "a FIFO";
  else if (fs::is_character_file(st) || fs::is_block_file(st))
    c.levelFileKind = "a device";
  else
    c.levelFileKind = "not a regular file";
}

// Gathers warnings for a game that can start. The level is checked first, then the sprite library,
// and the world's actors only once the library's sprite count is known.
std::vector<std::string> dataFileWarnings(const ExitContext& c) {
  std::vector<std::string> lines;
  std::error_code ec;
  const fs::path& level = c.data.level;
  // A failed file_size returns the largest value, which passes the size comparison, so ec has to
  // be tested after it.
  if (!fs::is_regular_file(level, ec) ||
      fs::file_size(level, ec) < static_cast<uint64_t>(graphics::levelFileBytes) || ec)
    return lines;  // the game ends at once, and its end says why
  const std::string place = folderName(c);
  if (c.levelFileFault) {
    lines.push_back("tarnbel: " + std::string(driver::levelFileName) + " in " + place + " " +
                    *c.levelFileFault + " (the game plays its first " +
                    std::to_string(graphics::levelFileBytes) + " bytes as a level all the same)");
  }
  const std::string sprites = driver::spriteFileName;
  const std::string without =
      ": the game plays without its figures (the hero, the scripted character and the "
      "boomerang are not drawn)";
  const fs::path& library = c.data.sprites;
  // Each branch relies on the ones before it having failed: bytes, declared in the second
  // condition, stays in scope and holds a value in the later ones. At most one message about the
  // library itself is added.
  if (!fs::exists(library, ec)) {
    lines.push_back("tarnbel: there is no " + sprites + " in " + place + without);
  } else if (const std::optional<std::vector<uint8_t>> bytes = contents(library); !bytes) {
    lines.push_back("tarnbel: " + sprites + " in " + place + " could not be read" + without);
  } else if (const std::optional<std::string> fault = graphics::spriteFileFault(*bytes)) {
    lines.push_back("tarnbel: " + sprites + " in " + place + " " + *fault +
                    ": the figures will not be drawn as they should");
  } else if (const std::optional<std::size_t> count = graphics::spriteLibraryCount(*bytes)) {
    // A world that cannot be read is refused as the game starts, and its end says why.
    const fs::path& worldPath = c.data.world;
    if (const std::optional<std::vector<uint8_t>> world = contents(worldPath)) {
      try {
        // A parse that throws does so before the loop adds anything, so lines keeps just the
        // warnings gathered above.
        for (std::string& line : spriteBlockWarnings(driver::parseWorldFile(*world), *count, place))
          lines.push_back(std::move(line));
      } catch (const driver::WorldFileError&) {
      }
    }
  }
  return lines;
}

// A refused world ends the program without a fatal error, so it is handled before the test that
// gives every other non-fatal end no message.
std::optional<std::string> explainExit(const ExitContext& c) {
  if (!c.fatal && c.code == driver::worldRefusedExitCode && c.worldFault) {
    return "tarnbel: " + std::string(driver::worldFileName) + " in " + folderName(c) +
           " is not a world this game can play: " + *c.worldFault;
  }
  if (!c.fatal) return std::nullopt;
  const std::string level = driver::levelFileName;
  // This comes before the switch, whose missing file and missing folder messages would mislead
  // when --data names an existing file.
  if (c.dataDirectoryIsFile && (c.code == static_cast<int>(platform::DosError::fileNotFound) ||
                                c.code == static_cast<int>(platform::DosError::pathNotFound)))
    return "tarnbel: --data " + c.data.name + " is a file, not a folder: give the folder " +
           "that holds " + level + " and " + driver::spriteFileName;
  switch (c.code) {
    case static_cast<int>(platform::DosError::fileNotFound): {
      // With fewer than two folders tried there is no list to give, and folderName names the one
      // place.
      if (c.dataDirectoryGiven || c.foldersTried.size() < 2)
        return "tarnbel: there is no " + level + " in " + folderName(c) + dataHint(c);
      // Builds a comma-separated list in search order: ".", "/a" and "/b" become "the current
      // folder, /a, /b".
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
      // A folder, FIFO or device in the level's place is named as the cause; a regular file, for
      // which levelFileKind is unset, gets the plain access message.
      if (c.levelFileKind) {
        return "tarnbel: " + level + " in " + folderName(c) + " is " + *c.levelFileKind +
               ", not a file: the game reads its data from regular files only";
      }
      return "tarnbel: " + level + " in " + folderName(c) + " may not be read (access denied)";
    case static_cast<int>(platform::DosError::tooManyOpenFiles):
      return "tarnbel: " + level + " could not be opened: too many open files";
    case static_cast<int>(platform::RuntimeError::readError):
      // A fault found by lookAtLevelFile tells more than the bare read error, so it is preferred.
      if (c.levelFileFault)
        return "tarnbel: " + level + " in " + folderName(c) + " " + *c.levelFileFault;
      return "tarnbel: " + level + " in " + folderName(c) + " could not be read to its end";
    case static_cast<int>(platform::RuntimeError::rangeCheck): {
      // The site's words are added only when there are some; an unknown address leaves the
      // sentence complete without them.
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

// The context is taken by value: the result's code, address and world fault overwrite this copy,
// while the folder and level findings gathered earlier carry over. A session that stopped without
// the program ending gets no message.
std::optional<std::string> explainSessionEnd(ExitContext context, const SessionResult& result) {
  if (!result.programEnded) return std::nullopt;
  context.code = result.programCode;
  context.fatal = result.fatal;
  context.errorAddress = result.errorAddress;
  context.worldFault = result.worldFault;
  return explainExit(context);
}

}  // namespace app
