// The world file's reader and writer.
#include "driver/world_file.h"

#include <algorithm>
#include <string_view>

#include "actors/actor_types.h"
#include "core/bytes.h"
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

// Reads fields front to back; every read checks that the field lies inside the file.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  size_t offset() const { return pos_; }
  size_t left() const { return bytes_.size() - pos_; }

  [[noreturn]] void fail(size_t at, const std::string& what) const {
    throw WorldFileError(at, what);
  }
  void need(size_t n, const std::string& field) const {
    if (left() < n)
      fail(pos_, "the file ends inside " + field + ": " + std::to_string(n) + " bytes needed at " +
                     "byte " + std::to_string(pos_) + ", " + std::to_string(left()) + " left");
  }
  uint8_t u8(const std::string& field) {
    need(1, field);
    return bytes_[pos_++];
  }
  uint16_t u16(const std::string& field) {
    need(2, field);
    const uint16_t v = core::peek16(bytes_.data() + pos_);
    pos_ += 2;
    return v;
  }
  int16_t i16(const std::string& field) { return static_cast<int16_t>(u16(field)); }
  std::span<const uint8_t> take(size_t n, const std::string& field) {
    need(n, field);
    const std::span<const uint8_t> s = bytes_.subspan(pos_, n);
    pos_ += n;
    return s;
  }
  std::string string(const std::string& field) {
    const size_t at = pos_;
    const uint8_t length = u8(field + "'s length");
    if (left() < length)
      fail(at, field + ": its length " + std::to_string(length) + " runs past the end of the " +
                   "file (" + std::to_string(left()) + " bytes left after the length byte)");
    const std::span<const uint8_t> s = take(length, field);
    return {s.begin(), s.end()};
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
};

WorldActor readActor(Reader& in, size_t row, size_t count) {
  const std::string who = "actor " + std::to_string(row + 1);
  WorldActor a;
  const size_t typeAt = in.offset();
  const uint8_t type = in.u8(who + "'s type");
  if (!actors::findActorType(type))
    in.fail(typeAt, who + ": type " + std::to_string(type) + " is none of " + typeNames());
  const auto hero = static_cast<uint8_t>(ActorType::playerActor);
  const auto boomerang = static_cast<uint8_t>(ActorType::actor);
  if (row == 0 && type != hero)
    in.fail(typeAt,
            who + " is the hero and must be type " + typeName(hero) + ", not " + typeName(type));
  if (row != 0 && type == hero)
    in.fail(typeAt, who + ": a second PlayerActor; the hero is actor 1 alone");
  if (row + 1 == count && type != boomerang)
    in.fail(typeAt, who + " is the last row, the boomerang, and must be type " +
                        typeName(boomerang) + ", not " + typeName(type));
  a.type = static_cast<ActorType>(type);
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

void putString(std::vector<uint8_t>& out, const std::string& s, const std::string& field) {
  if (s.size() > maxWorldString)
    throw std::invalid_argument(field + " has " + std::to_string(s.size()) +
                                " bytes; at most 255 fit");
  out.push_back(static_cast<uint8_t>(s.size()));
  out.insert(out.end(), s.begin(), s.end());
}

}  // namespace

WorldFileError::WorldFileError(size_t at, const std::string& what)
    : std::runtime_error(what), offset(at) {}

WorldFile parseWorldFile(std::span<const uint8_t> bytes) {
  Reader in(bytes);
  WorldFile world;
  // Another file's bytes are named as such even when the file is shorter than the magic.
  const std::span<const uint8_t> start = bytes.first(std::min(bytes.size(), sizeof worldMagic));
  if (!std::equal(start.begin(), start.end(), worldMagic))
    in.fail(0, "not a world file: it does not begin with the magic \"TBWORLD\" and byte 1A");
  in.take(sizeof worldMagic, "the magic");
  const size_t versionAt = in.offset();
  const uint16_t version = in.u16("the version");
  if (version != worldFileVersion)
    in.fail(versionAt, "version " + std::to_string(version) +
                           " is not one this program reads (it reads version 1)");
  const size_t countAt = in.offset();
  const uint8_t count = in.u8("the actor count");
  if (count < minWorldActors || count > maxWorldActors)
    in.fail(countAt, "the actor count " + std::to_string(count) +
                         " is outside 2 to 64 (the hero, any others, the boomerang)");
  for (size_t row = 0; row < count; ++row) world.actors.push_back(readActor(in, row, count));
  const size_t channelsAt = in.offset();
  const uint8_t channels = in.u8("the channel count");
  if (channels > maxWorldChannels)
    in.fail(channelsAt, "the channel count " + std::to_string(channels) + " is outside 0 to 9");
  for (uint8_t ch = 0; ch < channels; ++ch) {
    const std::string field = "channel " + std::to_string(ch);
    const size_t lengthAt = in.offset();
    const uint16_t length = in.u16(field + "'s length");
    if (length == 0) in.fail(lengthAt, field + ": its length is 0; a stream has 1 byte at least");
    if (in.left() < length)
      in.fail(lengthAt, field + ": its length " + std::to_string(length) +
                            " runs past the end of the file (" + std::to_string(in.left()) +
                            " bytes left after the length)");
    const std::span<const uint8_t> stream = in.take(length, field);
    world.channels.emplace_back(stream.begin(), stream.end());
  }
  if (in.left() != 0)
    in.fail(in.offset(), std::to_string(in.left()) +
                             " bytes follow the last channel; a version 1 file ends there");
  return world;
}

std::vector<uint8_t> encodeWorldFile(const WorldFile& world) {
  const size_t count = world.actors.size();
  if (count < minWorldActors || count > maxWorldActors)
    throw std::invalid_argument("a world has 2 to 64 actors, not " + std::to_string(count));
  if (world.channels.size() > maxWorldChannels)
    throw std::invalid_argument("a world has 0 to 9 channels, not " +
                                std::to_string(world.channels.size()));
  std::vector<uint8_t> out(std::begin(worldMagic), std::end(worldMagic));
  core::append16(out, worldFileVersion);
  out.push_back(static_cast<uint8_t>(count));
  for (size_t row = 0; row < count; ++row) {
    const WorldActor& a = world.actors[row];
    const std::string who = "actor " + std::to_string(row + 1);
    const auto type = static_cast<uint8_t>(a.type);
    if (!actors::findActorType(type))
      throw std::invalid_argument(who + ": type " + std::to_string(type) + " unknown");
    if ((row == 0) != (a.type == ActorType::playerActor))
      throw std::invalid_argument(who + ": the hero (PlayerActor) is actor 1, and only it");
    if (row + 1 == count && a.type != ActorType::actor)
      throw std::invalid_argument(who + ": the last actor, the boomerang, is an Actor");
    out.push_back(type);
    for (const int16_t v : {a.spriteBase, a.roomCol, a.roomRow, a.x, a.y})
      core::append16(out, static_cast<uint16_t>(v));
    out.push_back(a.speechColor);
    putString(out, a.name, who + "'s name");
    putString(out, a.speech, who + "'s speech");
    putString(out, a.script, who + "'s script");
  }
  out.push_back(static_cast<uint8_t>(world.channels.size()));
  for (size_t ch = 0; ch < world.channels.size(); ++ch) {
    const std::vector<uint8_t>& stream = world.channels[ch];
    if (stream.empty() || stream.size() > maxWorldChannelBytes)
      throw std::invalid_argument("channel " + std::to_string(ch) + " has " +
                                  std::to_string(stream.size()) + " bytes; 1 to 65535 fit");
    core::append16(out, static_cast<uint16_t>(stream.size()));
    out.insert(out.end(), stream.begin(), stream.end());
  }
  return out;
}

WorldFile builtinWorld() {
  WorldFile world;
  world.actors.assign(actors::actorStarts.begin(), actors::actorStarts.end());
  world.channels.emplace_back(music::builtinSong.begin(), music::builtinSong.end());
  return world;
}

}  // namespace driver
