// The run records of one sprite in a sprite library, walked as the blitter reads them: the one
// reading of the format, shared by the blitter and the asset tool's checked decoder.
#pragma once

#include <algorithm>
#include <cstdint>

#include "core/bytes.h"

namespace graphics {

// One run of a sprite: `length` colours starting at `colours`, to go to destination offset
// `offset` from the sprite's position (16-bit, so a skip of 65536 - k moves back k bytes).
// Only the first `present` colours lie inside the library; a run cut short by the library's
// end is the walk's last.
struct SpriteRun {
  uint16_t offset = 0;
  const uint8_t* colours = nullptr;
  uint16_t length = 0;
  uint16_t present = 0;
  uint32_t dataOffset = 0;  // library offset of the first colour
};

enum class SpriteWalkEnd : uint8_t {
  complete,        // the skip after a run was 0: the end of the sprite
  pastLibrary,     // a skip, a length or a run's colours reach past the library's end
  stopped,         // the visitor asked to stop
  tooManyRecords,  // a record beyond `maxRecords` would begin
};

struct SpriteWalk {
  SpriteWalkEnd end = SpriteWalkEnd::complete;
  uint32_t offset = 0;  // library offset where the walk stopped reading
};

// Walks the sprite whose data begins at library offset `start`: a 16-bit first skip, then
// records of an 8-bit length and that many colours, each followed by a 16-bit skip that is 0
// at the end of the sprite. Calls visit(const SpriteRun&) for each run, which returns false to
// stop; never reads outside the `size` bytes of `library`. At most `maxRecords` runs are
// visited.
template <class Visit>
SpriteWalk walkSpriteRecords(const uint8_t* library, uint32_t size, uint32_t start, Visit&& visit,
                             uint32_t maxRecords = UINT32_MAX) {
  // Offsets into the library are wider than 16 bits so that a bounds check cannot wrap.
  uint32_t p = start;
  if (p + 2 > size) return {SpriteWalkEnd::pastLibrary, p};
  uint16_t d = core::peek16(library + p);
  p += 2;
  for (uint32_t records = 1;; ++records) {
    if (records > maxRecords) return {SpriteWalkEnd::tooManyRecords, p};
    if (p + 1 > size) return {SpriteWalkEnd::pastLibrary, p};
    const uint16_t length = library[p++];
    const auto present = static_cast<uint16_t>(std::min<uint32_t>(length, size - p));
    if (!visit(SpriteRun{d, library + p, length, present, p})) return {SpriteWalkEnd::stopped, p};
    if (present < length) return {SpriteWalkEnd::pastLibrary, p};
    p += length;
    d = static_cast<uint16_t>(d + length);
    if (p + 2 > size) return {SpriteWalkEnd::pastLibrary, p};
    const uint16_t next = core::peek16(library + p);
    p += 2;
    if (next == 0) return {SpriteWalkEnd::complete, p};
    d = static_cast<uint16_t>(d + next);
  }
}

}  // namespace graphics
