// Every code address a fatal runtime error is reported at, in one place. The report names the
// site as segment:offset, so two checks must never share one, and a site keeps its address
// once players have seen it.
#pragma once

#include <cstdint>

#include "core/far_ptr.h"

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

namespace fatalSite {
// Start-up's allocations: the map, the tile block, the two frames (heap overflow).
inline constexpr FarPtr levelMapAllocation{codeSegment::driver, 0x0012};
inline constexpr FarPtr tileBlockAllocation{codeSegment::driver, 0x0027};
inline constexpr FarPtr backgroundAllocation{codeSegment::driver, 0x003C};
inline constexpr FarPtr backBufferAllocation{codeSegment::driver, 0x0051};
// A key table index outside 1 to 128.
inline constexpr FarPtr keyTableIndex{codeSegment::keyboard, 0x0034};
// The level file: open, the three reads, close; then a room outside the map.
inline constexpr FarPtr levelOpen{codeSegment::level, 0x0031};
inline constexpr FarPtr levelPaletteRead{codeSegment::level, 0x0052};
inline constexpr FarPtr levelTileRead{codeSegment::level, 0x0073};
inline constexpr FarPtr levelMapRead{codeSegment::level, 0x0094};
inline constexpr FarPtr levelClose{codeSegment::level, 0x00A5};
inline constexpr FarPtr roomRange{codeSegment::level, 0x00C3};
// An actor index outside the table, a script number over 255, a draw position outside 1 to 64.
inline constexpr FarPtr actorIndex{codeSegment::actors, 0x0012};
inline constexpr FarPtr scriptNumber{codeSegment::actors, 0x0174};
inline constexpr FarPtr drawOrderPosition{codeSegment::actors, 0x0251};
// The sprite library: a file size out of range, its allocation.
inline constexpr FarPtr spriteFileSize{codeSegment::sprites, 0x0047};
inline constexpr FarPtr spriteAllocation{codeSegment::sprites, 0x005C};
// The music's checked lookups: a channel, an instrument, a note letter, a song position.
inline constexpr FarPtr musicChannel{codeSegment::music, 0x0019};
inline constexpr FarPtr musicInstrument{codeSegment::music, 0x004B};
inline constexpr FarPtr musicNote{codeSegment::music, 0x0177};
inline constexpr FarPtr musicStream{codeSegment::music, 0x01A2};
}  // namespace fatalSite

}  // namespace core
