// The world file's field reader, shared by the parts of the reader that read each version.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "driver/world_file.h"

namespace driver {

// Reads fields front to back; every read checks that the field lies inside the file.
class WorldReader {
 public:
  explicit WorldReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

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

// A length byte and the text; std::invalid_argument, naming `field`, for a text over 255 bytes.
void putWorldString(std::vector<uint8_t>& out, const std::string& s, const std::string& field);

// A song's channel count and channels, as version 1 has them after the actors; `song` opens
// each field's name ("" for the file's first song, "song 2: " for another).
std::vector<std::vector<uint8_t>> readChannels(WorldReader& in, const std::string& song);
void encodeChannels(std::vector<uint8_t>& out, const std::vector<std::vector<uint8_t>>& channels,
                    const std::string& song);

// Reads the logic that follows a version 2 file's channels, checking every index against a
// world of `actorCount` actors. Stops after the last event.
WorldLogic readWorldLogic(WorldReader& in, size_t actorCount);
// Appends `logic` as readWorldLogic reads it; std::invalid_argument for what it would refuse.
void encodeWorldLogic(std::vector<uint8_t>& out, const WorldLogic& logic, size_t actorCount);

}  // namespace driver
