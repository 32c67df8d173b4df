// The world file's reader and writer.
#include "driver/world_file.h"

#include <algorithm>
#include <string_view>

#include "actors/actor_types.h"
#include "core/bytes.h"
#include "driver/world_reader.h"
#include "music/music.h"

namespace driver {
namespace {

using actors::ActorType;

// "1 (PlayerActor)"; the bare number for one no type has.
std::string typeName(uint8_t type) {
  const actors::ActorTypeRow* row = actors::findActorType(type);
  return std::to_string(type) + (row ? std::string(" (") + row->name + ")" : "");
}

// "0 (Actor), 1 (PlayerActor), 2 (WallFollowerActor)".
std::string typeNames() {
  std::string names;
  for (const actors::ActorTypeRow& row : actors::actorTypes)
    names += (names.empty() ? "" : ", ") + typeName(static_cast<uint8_t>(row.type));
  return names;
}

WorldActor readActor(WorldReader& in, size_t row, size_t count) {
  const std::string who = "actor " + std::to_string(row + 1);
  WorldActor a;
  // Taken before the read, so that a fault is reported at the type byte itself and not at the byte
  // after it.
  const size_t typeAt = in.offset();
  const uint8_t type = in.u8(who + "'s type");
  if (!actors::findActorType(type))
    in.fail(typeAt, who + ": type " + std::to_string(type) + " is none of " + typeNames());
  // These two types are tied to the first and the last row; a row between them may have any known
  // type but the hero's.
  const auto hero = static_cast<uint8_t>(ActorType::playerActor);
  const auto boomerang = static_cast<uint8_t>(ActorType::actor);
  if (row == 0 && type != hero)
    in.fail(typeAt,
            who + " is the hero and must be type " + typeName(hero) + ", not " + typeName(type));
  // Tested before the last-row rule, so in a world of two actors a PlayerActor in row 2 is
  // reported as a second hero, not as a wrong boomerang.
  if (row != 0 && type == hero)
    in.fail(typeAt, who + ": a second PlayerActor; the hero is actor 1 alone");
  if (row + 1 == count && type != boomerang)
    in.fail(typeAt, who + " is the last row, the boomerang, and must be type " +
                        typeName(boomerang) + ", not " + typeName(type));
  a.type = static_cast<ActorType>(type);
  // The fields are read in the order encodeWorldFile writes them; a change to one side needs the
  // same change in the other.
  a.spriteBase = in.i16(who + "'s spriteBase");
  a.roomCol = in.i16(who + "'s roomCol");
  a.roomRow = in.i16(who + "'s roomRow");
  a.x = in.i16(who + "'s x");
  a.y = in.i16(who + "'s y");
  a.speechColor = in.u8(who + "'s speechColor");
  a.name = in.string(who + "'s name");
  a.speech = in.string(who + "'s speech");
  a.script = in.string(who + "'s script");
  return a;
}

}  // namespace

void putWorldString(std::vector<uint8_t>& out, const std::string& s, const std::string& field) {
  // The length goes into a single byte, so this check must come before the cast: 256 would be
  // written as 0 and its bytes then read as the next fields.
  if (s.size() > maxWorldString)
    throw std::invalid_argument(field + " has " + std::to_string(s.size()) +
                                " bytes; at most 255 fit");
  // Length first, no terminator: "Hi" becomes 02 48 69, and an empty string is the single byte 00.
  out.push_back(static_cast<uint8_t>(s.size()));
  out.insert(out.end(), s.begin(), s.end());
}

// Reads a count byte, then for each channel a 16-bit length and that many bytes. `song` only goes
// in front of the error texts; the world's own channels pass it empty. A count of 0 is valid and
// gives an empty list.
std::vector<std::vector<uint8_t>> readChannels(WorldReader& in, const std::string& song) {
  std::vector<std::vector<uint8_t>> channels;
  const size_t channelsAt = in.offset();
  const uint8_t count = in.u8(song + "the channel count");
  if (count > maxWorldChannels)
    in.fail(channelsAt, song + "the channel count " + std::to_string(count) + " is outside 0 to 9");
  for (uint8_t ch = 0; ch < count; ++ch) {
    const std::string field = song + "channel " + std::to_string(ch);
    const size_t lengthAt = in.offset();
    const uint16_t length = in.u16(field + "'s length");
    if (length == 0) in.fail(lengthAt, field + ": its length is 0; a stream has 1 byte at least");
    // Checked here so that the error points at the length and gives both numbers: a length of 300
    // with 120 bytes left is refused at the length's offset.
    if (in.left() < length)
      in.fail(lengthAt, field + ": its length " + std::to_string(length) +
                            " runs past the end of the file (" + std::to_string(in.left()) +
                            " bytes left after the length)");
    const std::span<const uint8_t> stream = in.take(length, field);
    // The stream is copied, so the world does not depend on the caller's buffer once it has been
    // read.
    channels.emplace_back(stream.begin(), stream.end());
  }
  return channels;
}

// The counterpart of readChannels, with the same limits. Its faults are std::invalid_argument,
// because they lie in the caller's data and have no file offset to report.
void encodeChannels(std::vector<uint8_t>& out, const std::vector<std::vector<uint8_t>>& channels,
                    const std::string& song) {
  if (channels.size() > maxWorldChannels)
    throw std::invalid_argument(song + "a world has 0 to 9 channels, not " +
                                std::to_string(channels.size()));
  out.push_back(static_cast<uint8_t>(channels.size()));
  for (size_t ch = 0; ch < channels.size(); ++ch) {
    const std::vector<uint8_t>& stream = channels[ch];
    // An empty stream is refused because readChannels would refuse it, and a longer one because
    // its size would lose its upper bits in the 16-bit length.
    if (stream.empty() || stream.size() > maxWorldChannelBytes)
      throw std::invalid_argument(song + "channel " + std::to_string(ch) + " has " +
                                  std::to_string(stream.size()) + " bytes; 1 to 65535 fit");
    core::append16(out, static_cast<uint16_t>(stream.size()));
    out.insert(out.end(), stream.begin(), stream.end());
  }
}

// The offset is kept apart from the text, so a caller can show where in the file the fault lies.
WorldFileError::WorldFileError(size_t at, const std::string& what)
    : std::runtime_error(what), offset(at) {}

// Takes the parts strictly in file order, since no part's place is known until the one before it
// has been read. A fault leaves by exception, so a caller never receives a half-filled world.
WorldFile parseWorldFile(std::span<const uint8_t> bytes) {
  WorldReader in(bytes);
  WorldFile world;
  // Another file's bytes are named as such even when the file is shorter than the magic.
  const std::span<const uint8_t> start = bytes.first(std::min(bytes.size(), sizeof worldMagic));
  // Compares only the bytes that are there: "XYZ" is refused here as foreign, while "TBW" matches
  // so far and is left to the take below.
  if (!std::equal(start.begin(), start.end(), worldMagic))
    in.fail(0, "not a world file: it does not begin with the magic \"TBWORLD\" and byte 1A");
  in.take(sizeof worldMagic, "the magic");
  const size_t versionAt = in.offset();
  const uint16_t version = in.u16("the version");
  if (version != worldFileVersion && version != worldLogicVersion)
    in.fail(versionAt, "version " + std::to_string(version) +
                           " is not one this program reads (it reads versions 1 and 2)");
  world.version = version;
  const size_t countAt = in.offset();
  const uint8_t count = in.u8("the actor count");
  // At least 2, because the first row must be the hero and the last the boomerang; a single row
  // could not satisfy both rules in readActor.
  if (count < minWorldActors || count > maxWorldActors)
    in.fail(countAt, "the actor count " + std::to_string(count) +
                         " is outside 2 to 64 (the hero, any others, the boomerang)");
  for (size_t row = 0; row < count; ++row) world.actors.push_back(readActor(in, row, count));
  world.channels = readChannels(in, "");
  // A version 1 world keeps its logic as constructed, which is the only logic encodeWorldFile
  // accepts for that version.
  if (version == worldLogicVersion) world.logic = readWorldLogic(in, count);
  // Leftover bytes are an error, so a count or length that is too small shows up here instead of
  // silently dropping the rest.
  if (in.left() != 0)
    in.fail(in.offset(), std::to_string(in.left()) +
                             (version == worldLogicVersion
                                  ? " bytes follow the last event; a version 2 file ends there"
                                  : " bytes follow the last channel; a version 1 file ends there"));
  return world;
}

// Builds the bytes in a local buffer and throws std::invalid_argument at the first thing that
// cannot be written, so the caller gets a whole file or none.
std::vector<uint8_t> encodeWorldFile(const WorldFile& world) {
  const size_t count = world.actors.size();
  if (count < minWorldActors || count > maxWorldActors)
    throw std::invalid_argument("a world has 2 to 64 actors, not " + std::to_string(count));
  if (world.version != worldFileVersion && world.version != worldLogicVersion)
    throw std::invalid_argument("a world file is of version 1 or 2, not " +
                                std::to_string(world.version));
  // The version 1 layout has no place for logic; without this check it would be lost without a
  // word.
  if (world.version == worldFileVersion && world.logic != WorldLogic{})
    throw std::invalid_argument("a version 1 world has no flags, counters, songs or events");
  std::vector<uint8_t> out(std::begin(worldMagic), std::end(worldMagic));
  core::append16(out, world.version);
  out.push_back(static_cast<uint8_t>(count));
  for (size_t row = 0; row < count; ++row) {
    const WorldActor& a = world.actors[row];
    const std::string who = "actor " + std::to_string(row + 1);
    const auto type = static_cast<uint8_t>(a.type);
    if (!actors::findActorType(type))
      throw std::invalid_argument(who + ": type " + std::to_string(type) + " unknown");
    // One comparison covers both faults: row 0 with another type gives true against false, and a
    // later PlayerActor gives false against true.
    if ((row == 0) != (a.type == ActorType::playerActor))
      throw std::invalid_argument(who + ": the hero (PlayerActor) is actor 1, and only it");
    if (row + 1 == count && a.type != ActorType::actor)
      throw std::invalid_argument(who + ": the last actor, the boomerang, is an Actor");
    out.push_back(type);
    // The cast keeps the bit pattern, so -1 is written as FFFF, the same 16 bits that the signed
    // read takes back.
    for (const int16_t v : {a.spriteBase, a.roomCol, a.roomRow, a.x, a.y})
      core::append16(out, static_cast<uint16_t>(v));
    out.push_back(a.speechColor);
    putWorldString(out, a.name, who + "'s name");
    putWorldString(out, a.speech, who + "'s speech");
    putWorldString(out, a.script, who + "'s script");
  }
  encodeChannels(out, world.channels, "");
  if (world.version == worldLogicVersion) {
    encodeWorldLogic(out, world.logic, count);
    // The logic's indices, cells and conditions are judged by the reader alone, so that the
    // two can never disagree on what a file may hold.
    try {
      // Reading the result back also catches values that are accepted but come back changed. The
      // exception thrown here is not a WorldFileError, so it passes the catch below untouched.
      if (parseWorldFile(out) != world)
        throw std::invalid_argument("the world's logic does not survive being written");
    } catch (const WorldFileError& e) {
      throw std::invalid_argument(std::string("the world's logic cannot be written: ") + e.what());
    }
  }
  return out;
}

WorldFile builtinWorld() {
  WorldFile world;
  world.actors.assign(actors::actorStarts.begin(), actors::actorStarts.end());
  // The built-in song is a single stream, so it becomes channel 0 and the only one. Actors and
  // song are both copied, and the caller may change the world freely.
  world.channels.emplace_back(music::builtinSong.begin(), music::builtinSong.end());
  return world;
}

}  // namespace driver
