// The world file, WORLD.DAT: a world's actor table and song, read by the program and written
// and checked by the asset tool. Its layout is described in docs/world-file.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "actors/start_table.h"
#include "core/world_magic.h"
#include "driver/world_logic.h"
#include "music/music.h"

namespace driver {

inline constexpr const char* worldFileName = "WORLD.DAT";

// The first eight bytes of every world file.
inline constexpr const auto& worldMagic = core::worldFileMagic;
inline constexpr uint16_t worldFileVersion = 1;
// Version 2: version 1 followed by the world's logic (state, extra songs, events).
inline constexpr uint16_t worldLogicVersion = 2;

// The table's limits: the hero and the boomerang at least; at most 64 rows.
inline constexpr size_t minWorldActors = 2;
inline constexpr size_t maxWorldActors = 64;
// The OPL2's nine channels at most; none is a silent world.
inline constexpr size_t maxWorldChannels = music::channelCount;
inline constexpr size_t maxWorldChannelBytes = 65535;
// Names, speeches and scripts are stored with a length byte.
inline constexpr size_t maxWorldString = 255;
// The largest file the layout allows: 64 rows of 12 bytes and three full texts, nine full
// channels.
inline constexpr size_t maxWorldFileBytes =
    8 + 2 + 1 + maxWorldActors * (12 + 3 * 256) + 1 + maxWorldChannels * (2 + maxWorldChannelBytes);

// The most the game reads of a WORLD.DAT of either version.
inline constexpr size_t maxWorldReadBytes =
    maxWorldFileBytes > maxWorldLogicFileBytes ? maxWorldFileBytes : maxWorldLogicFileBytes;

// One row of the actor table is one actor's start, the record start-up creates it from.
using WorldActor = actors::ActorStart;

// A world: row 0 the hero (actor 1), the last row the boomerang; channel i plays on OPL2
// channel i.
struct WorldFile {
  std::vector<WorldActor> actors;              // 2..64 rows
  std::vector<std::vector<uint8_t>> channels;  // 0..9 streams of 1..65535 bytes
  uint16_t version = worldFileVersion;         // 1, or worldLogicVersion
  WorldLogic logic = {};                       // empty in a version 1 file

  friend bool operator==(const WorldFile&, const WorldFile&) = default;
};

// A file the reader refuses: `offset` is the byte at which the faulty field starts (for a
// file that ends too soon, the field it ends inside); what() names the field and the fault.
struct WorldFileError : std::runtime_error {
  WorldFileError(size_t offset, const std::string& what);
  size_t offset;
};

// Reads a world file of version 1 or 2, enforcing its structure (magic, version, the counts'
// ranges, every length inside the file, nothing after the last field, the hero first and
// alone, the boomerang last, a type of actors::actorTypes; in version 2 every index an event
// names in range, every cell inside the map, every condition well formed). Values inside a row
// (places, sprite blocks, scripts) and the song's bytes are not judged: the game plays what the
// file says. Throws
// WorldFileError.
WorldFile parseWorldFile(std::span<const uint8_t> bytes);

// Writes a world file that parseWorldFile reads back as `world`, of its version. Throws
// std::invalid_argument for a world that breaks the structural rules above, a text over 255
// bytes, or logic in a version 1 world.
std::vector<uint8_t> encodeWorldFile(const WorldFile& world);

// The demo's own world as a WorldFile: the four built-in actors and the built-in song on
// channel 0. Playing it as WORLD.DAT plays exactly what the program holds without one.
WorldFile builtinWorld();

}  // namespace driver
