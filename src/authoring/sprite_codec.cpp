// Run-length sprite encoding and a checked decoder that draws as the blitter does.
#include "authoring/sprite_codec.h"

#include "authoring/asset_files.h"
#include "core/bytes.h"
#include "graphics/sprite_records.h"

namespace authoring {

// Converts sprites between cells of colour numbers and the run-length bytes of a library. On the
// way out, packSpriteLibrary hands each cell to encodeSprite and puts a table of 16-bit offsets in
// front of the results. On the way in, decodeSpriteLibrary first works out where that table ends,
// then has graphics::walkSpriteRecords follow each sprite's records while a callback draws them
// into a cell. Both directions use offsets on rows of 320 bytes, so pixel (3, 2) is 643. Bad input
// to the encoders throws AssetError, while the decoder collects its faults as text in the result.
std::vector<uint8_t> encodeSprite(const std::vector<int>& pixels, int width, int height) {
  if (width < 1 || width > spriteRowBytes || height < 1 ||
      pixels.size() != static_cast<std::size_t>(width) * height)
    throw AssetError("sprite of " + std::to_string(width) + " x " + std::to_string(height) +
                     " cannot be encoded");
  // Opaque spans in destination offsets: pixels adjacent on the 320-byte line form one span,
  // which also joins rows when the sprite is as wide as the frame.
  struct Span {
    long start;
    std::vector<uint8_t> colours;
  };
  std::vector<Span> spans;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int p = pixels[static_cast<std::size_t>(y) * width + x];
      if (p == transparentPixel) continue;
      const long at = static_cast<long>(y) * spriteRowBytes + x;
      // A gap in the offsets opens a new span. In a 16-wide sprite the end of row 0 is 15 and row
      // 1 starts at 320, so rows stay apart; at width 320 they are 319 and 320 and join.
      if (spans.empty() ||
          spans.back().start + static_cast<long>(spans.back().colours.size()) != at)
        spans.push_back({at, {}});
      spans.back().colours.push_back(static_cast<uint8_t>(p));
    }
  }
  std::vector<uint8_t> out;
  // A blank sprite still needs a full record: skip 0, length 0, end 0, five bytes in all. A zero
  // skip is allowed here because it is the first one.
  if (spans.empty()) {
    core::append16(out, 0);
    out.push_back(0);
    core::append16(out, 0);
    return out;
  }
  long position = 0;  // destination offset after the last record
  for (const Span& span : spans) {
    std::size_t done = 0;
    long start = span.start;
    // A span of 300 pixels at offset 0 gives a record of 255, leaving position 255. The next
    // starts at pixel 254 with skip -1 and length 46, which brings done to 300.
    while (done < span.colours.size()) {
      // A continuation record re-writes the last pixel of the one before, so its skip is -1.
      const std::size_t from = done == 0 ? 0 : done - 1;
      const std::size_t length = std::min<std::size_t>(255, span.colours.size() - from);
      // The skip counts from the end of the last record, not from its start. Separate spans have
      // at least one transparent offset between them, so only the first skip of a sprite can be 0.
      const long skip = start + static_cast<long>(from) - position;
      core::append16(out, static_cast<uint16_t>(skip));  // a skip back wraps, as on the 8086
      out.push_back(static_cast<uint8_t>(length));
      out.insert(out.end(), span.colours.begin() + static_cast<long>(from),
                 span.colours.begin() + static_cast<long>(from + length));
      position = start + static_cast<long>(from + length);
      done = from + length;
    }
  }
  core::append16(out, 0);
  return out;
}

std::vector<uint8_t> packSpriteLibrary(const std::vector<SpriteCell>& sprites) {
  if (sprites.empty()) throw AssetError("a sprite library needs at least one sprite");
  std::vector<uint8_t> table;
  std::vector<uint8_t> data;
  // Offsets count from the start of the library, so the table's size must be known before any
  // sprite is placed. With three sprites the first offset is 6.
  const std::size_t tableBytes = sprites.size() * 2;
  for (const SpriteCell& cell : sprites) {
    const std::size_t offset = tableBytes + data.size();
    if (offset > 0xFFFF) break;  // reported by the size check below
    core::append16(table, static_cast<uint16_t>(offset));
    std::vector<int> pixels(cell.begin(), cell.end());
    const std::vector<uint8_t> sprite = encodeSprite(pixels, spriteCellSize, spriteCellSize);
    data.insert(data.end(), sprite.begin(), sprite.end());
  }
  if (tableBytes + data.size() > spriteLibraryLimit)
    throw AssetError("the sprite library would be " + std::to_string(tableBytes + data.size()) +
                     " bytes; the game loads at most 65535");
  table.insert(table.end(), data.begin(), data.end());
  return table;
}

DecodedLibrary decodeSpriteLibrary(const std::vector<uint8_t>& bytes) {
  DecodedLibrary result;
  const std::size_t size = bytes.size();
  if (size > spriteLibraryLimit) {
    result.faults.push_back("library is " + std::to_string(size) +
                            " bytes; the game loads at most 65535");
    result.faultCount = 1;
    return result;
  }
  if (size < 2) {
    result.faults.push_back("library is " + std::to_string(size) +
                            " bytes, too short for an offset table");
    result.faultCount = 1;
    return result;
  }
  // The table ends where the first sprite data begins: at the lowest offset it holds.
  std::size_t tableEnd = size;
  std::vector<uint32_t> offsets;
  // No count is stored, so each entry may pull the end of the table closer. With offsets 6, 11 and
  // 16, the first sets tableEnd to 6, and the loop stops at n = 3 because byte 7 is beyond it.
  for (std::size_t n = 0; 2 * n + 1 < tableEnd; ++n) {
    const uint32_t offset = core::peek16(bytes.data() + 2 * n);
    offsets.push_back(offset);
    // An offset into the entries read so far would make the table end before itself, so its length
    // means nothing and no sprite is decoded.
    if (offset < 2 * (n + 1)) {
      result.faults.push_back("sprite " + std::to_string(n) + ": offset " + std::to_string(offset) +
                              " points into the offset table");
      result.faultCount = 1;
      return result;
    }
    if (offset < tableEnd) tableEnd = offset;
  }
  int faultySprites = 0;  // each sprite stops at its first fault, so one fault per sprite
  // Counts every faulty sprite but keeps the text of only the first maxSpriteFaults, so a badly
  // damaged file cannot flood the report.
  auto fault = [&](std::string text) {
    if (++faultySprites <= maxSpriteFaults) result.faults.push_back(std::move(text));
  };
  for (std::size_t n = 0; n < offsets.size(); ++n) {
    SpriteCell cell;
    cell.fill(transparentPixel);
    const std::string name = "sprite " + std::to_string(n) + ": ";
    auto pastEnd = [&](uint32_t offset) {
      fault(name + "data runs past the end of the library (offset " + std::to_string(offset) + ")");
    };
    const graphics::SpriteWalk walk = graphics::walkSpriteRecords(
        bytes.data(), static_cast<uint32_t>(size), offsets[n],
        [&](const graphics::SpriteRun& run) {
          // Tested before drawing, because run.colours may only be read for the bytes that are
          // present.
          if (run.present < run.length) {
            pastEnd(run.dataOffset);
            return false;
          }
          for (uint32_t i = 0; i < run.length; ++i) {
            // The destination wraps at 16 bits, so a run at 0xFFFF continues at 0. A skip of -1
            // relies on the same wrap.
            const uint32_t at = (run.offset + i) & 0xFFFF;
            const uint32_t y = at / spriteRowBytes, x = at % spriteRowBytes;
            if (x >= spriteCellSize || y >= spriteCellSize) {
              fault(name + "a run leaves its 16 x 16 cell (pixel " + std::to_string(x) + ", " +
                    std::to_string(y) + " of the 320-byte rows, data offset " +
                    std::to_string(run.dataOffset + i) + ")");
              return false;
            }
            cell[y * spriteCellSize + x] = run.colours[i];
          }
          return true;
        },
        maxSpriteRecords);
    if (walk.end == graphics::SpriteWalkEnd::pastLibrary) pastEnd(walk.offset);
    if (walk.end == graphics::SpriteWalkEnd::tooManyRecords)
      fault(name + "more than " + std::to_string(maxSpriteRecords) +
            " run records, more than a 16 x 16 sprite needs (offset " +
            std::to_string(walk.offset) + ")");
    // Faulty sprites are stored too, so that an index in the result stays the sprite's number in
    // the table.
    result.sprites.push_back(cell);
  }
  result.faultCount = faultySprites;
  if (faultySprites > maxSpriteFaults)
    result.faults.push_back("... and " + std::to_string(faultySprites - maxSpriteFaults) +
                            " more sprites with faults");
  return result;
}

}  // namespace authoring
