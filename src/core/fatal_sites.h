// Every code address a fatal runtime error is reported at, each with the words that tell the
// player what it meant for the run. The report names the site as segment:offset, so two checks
// must never share one, and a site keeps its address once players have seen it.
#pragma once

#include <cstdint>
#include <iterator>
#include <optional>

#include "core/far_ptr.h"
#include "core/runtime_error.h"

namespace core {

// The program's code segments, one per module as the linker laid them out. The driver's
// segment is also where the machine places the handlers the program defines.
namespace codeSegment {
inline constexpr uint16_t driver = 0x1000;
inline constexpr uint16_t keyboard = 0x1100;
inline constexpr uint16_t level = 0x1200;
inline constexpr uint16_t actors = 0x1300;
inline constexpr uint16_t sprites = 0x1400;
inline constexpr uint16_t music = 0x1500;
}  // namespace codeSegment

// One site: where the report names it, the error it raises there, and what that means for the
// run, in the words that follow "a value went out of its range: " or "the game ran out of
// memory, " on the line after the report (the desktop, headless and the page say the same).
// The level file's sites raise whatever error their DOS call gives (or 100 for a read cut
// short) and have no words of their own: that error, the folder and what the file looks like
// say it there.
struct FatalSite {
  FarPtr at;
  std::optional<RuntimeError> error;  // none: the error of the DOS call
  const char* words = nullptr;

  // A site is where an error is raised: every check hands it on as the address.
  constexpr operator FarPtr() const { return at; }
};

namespace fatalSite {
// Start-up's allocations: the map, the tile block, the two frames.
inline constexpr FatalSite levelMapAllocation{
    {codeSegment::driver, 0x0012}, RuntimeError::heapOverflow, "allocating the map's 57200 bytes"};
inline constexpr FatalSite tileBlockAllocation{
    {codeSegment::driver, 0x0027}, RuntimeError::heapOverflow, "allocating the tiles' 37180 bytes"};
inline constexpr FatalSite backgroundAllocation{
    {codeSegment::driver, 0x003C}, RuntimeError::heapOverflow, "allocating the background frame"};
inline constexpr FatalSite backBufferAllocation{
    {codeSegment::driver, 0x0051}, RuntimeError::heapOverflow, "allocating the back frame"};
// A key table index outside 1 to 128.
inline constexpr FatalSite keyTableIndex{
    {codeSegment::keyboard, 0x0034}, RuntimeError::rangeCheck, "a key outside the key table"};
// The level file: open, the three reads, close; then a room outside the map.
inline constexpr FatalSite levelOpen{{codeSegment::level, 0x0031}, std::nullopt};
inline constexpr FatalSite levelPaletteRead{{codeSegment::level, 0x0052}, std::nullopt};
inline constexpr FatalSite levelTileRead{{codeSegment::level, 0x0073}, std::nullopt};
inline constexpr FatalSite levelMapRead{{codeSegment::level, 0x0094}, std::nullopt};
inline constexpr FatalSite levelClose{{codeSegment::level, 0x00A5}, std::nullopt};
inline constexpr FatalSite roomRange{{codeSegment::level, 0x00C3},
                                     RuntimeError::rangeCheck,
                                     "a room outside the map: an actor walked off its edge"};
// An actor index outside the table, a script number over 255, a draw position outside 1 to 64.
inline constexpr FatalSite actorIndex{{codeSegment::actors, 0x0012},
                                      RuntimeError::rangeCheck,
                                      "an actor number outside the actor table"};
inline constexpr FatalSite scriptNumber{{codeSegment::actors, 0x0174},
                                        RuntimeError::rangeCheck,
                                        "a number over 255 in an actor's script"};
inline constexpr FatalSite drawOrderPosition{{codeSegment::actors, 0x0251},
                                             RuntimeError::rangeCheck,
                                             "a position in the drawing order outside 1 to 64"};
// The sprite library: a file size out of range, its allocation.
inline constexpr FatalSite spriteFileSize{
    {codeSegment::sprites, 0x0047},
    RuntimeError::rangeCheck,
    "SPRITELIB.DAT is larger than the 65535 bytes the game can hold"};
inline constexpr FatalSite spriteAllocation{
    {codeSegment::sprites, 0x005C}, RuntimeError::heapOverflow, "allocating the sprite library"};
// The music's checked lookups: a channel, an instrument, a note letter, a song position.
inline constexpr FatalSite musicChannel{{codeSegment::music, 0x0019},
                                        RuntimeError::rangeCheck,
                                        "a music channel outside the chip's nine"};
inline constexpr FatalSite musicInstrument{{codeSegment::music, 0x004B},
                                           RuntimeError::rangeCheck,
                                           "an instrument letter after N in a song"};
inline constexpr FatalSite musicNote{{codeSegment::music, 0x0177},
                                     RuntimeError::rangeCheck,
                                     "a byte in a song's pitch place that is no note"};
inline constexpr FatalSite musicStream{
    {codeSegment::music, 0x01A2}, RuntimeError::rangeCheck, "a song read past its end"};
}  // namespace fatalSite

// Every site above, for finding one by the address a report names. A site defined above and
// left out here would end the game without its words (a test holds the two together).
inline constexpr const FatalSite* fatalSites[] = {
    &fatalSite::levelMapAllocation,
    &fatalSite::tileBlockAllocation,
    &fatalSite::backgroundAllocation,
    &fatalSite::backBufferAllocation,
    &fatalSite::keyTableIndex,
    &fatalSite::levelOpen,
    &fatalSite::levelPaletteRead,
    &fatalSite::levelTileRead,
    &fatalSite::levelMapRead,
    &fatalSite::levelClose,
    &fatalSite::roomRange,
    &fatalSite::actorIndex,
    &fatalSite::scriptNumber,
    &fatalSite::drawOrderPosition,
    &fatalSite::spriteFileSize,
    &fatalSite::spriteAllocation,
    &fatalSite::musicChannel,
    &fatalSite::musicInstrument,
    &fatalSite::musicNote,
    &fatalSite::musicStream,
};

// The site at `at`, or null for an address that is none of them.
constexpr const FatalSite* fatalSiteAt(FarPtr at) {
  for (const FatalSite* site : fatalSites)
    if (site->at == at) return site;
  return nullptr;
}

static_assert(
    [] {
      for (std::size_t i = 0; i < std::size(fatalSites); ++i)
        for (std::size_t j = i + 1; j < std::size(fatalSites); ++j)
          if (fatalSites[i]->at == fatalSites[j]->at) return false;
      return true;
    }(),
    "two fatal sites share an address");

}  // namespace core
