// Hand-made sprite libraries for tests.
#include "support/test_sprites.h"

#include <cstdlib>
#include <stdexcept>

#include "support/test_level.h"

namespace testing_support {
namespace {

// Draws small test figures pixel by pixel and packs them into a sprite library: a table of 16-bit
// offsets, then the encoded sprites. Each picture becomes runs of solid pixels separated by skips,
// and clear pixels are never stored. Skips are measured on a destination 320 pixels wide, so
// moving down a row is part of the skip. The drawing helpers work on pictures by value and know
// nothing of the encoding.
constexpr int destinationStride = 320;

// Low byte first; bits above the sixteenth are dropped.
void put16(std::vector<uint8_t>& out, int value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

// A run is a 16-bit skip, a length byte and the pixels; a zero skip ends the sprite. With solid
// pixels in columns 2 to 4 of row 0 and column 2 of row 1, the skips are 2 and then 320 + 2 - 5 =
// 317.
std::vector<uint8_t> encodeSprite(const SpritePicture& picture) {
  std::vector<uint8_t> out;
  int written = 0;  // destination offset just after the last run
  bool first = true;
  for (int r = 0; r < spritePixels; ++r) {
    for (int c = 0; c < spritePixels;) {
      if (picture[r * spritePixels + c] == clearPixel) {
        ++c;
        continue;
      }
      int end = c;
      while (end < spritePixels && picture[r * spritePixels + end] != clearPixel) ++end;
      // Runs are maximal within a row, so no skip between two of them is ever 0.
      put16(out, r * destinationStride + c - written);  // the first skip, or the skip before
      first = false;
      out.push_back(static_cast<uint8_t>(end - c));
      for (int k = c; k < end; ++k)
        out.push_back(static_cast<uint8_t>(picture[r * spritePixels + k]));
      written = r * destinationStride + end;
      c = end;
    }
  }
  // A wholly clear picture still gets one run of length 0, because the first skip may be 0 without
  // ending the sprite. The result is five zero bytes.
  if (first) {
    put16(out, 0);
    out.push_back(0);  // an empty run
  }
  put16(out, 0);
  return out;
}

SpritePicture blank() {
  SpritePicture p;
  p.fill(clearPixel);
  return p;
}

// Pixels outside the picture are ignored, so shapes may overhang its edges.
void set(SpritePicture& p, int c, int r, uint8_t colour) {
  if (c >= 0 && c < spritePixels && r >= 0 && r < spritePixels) p[r * spritePixels + c] = colour;
}

void fillBlock(SpritePicture& p, int c0, int r0, int c1, int r1, uint8_t colour) {
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) set(p, c, r, colour);
}

// The body's shape: rows 0 to 13, columns 2 to 13, with its corners cut.
bool inBody(int c, int r) {
  if (r < 0 || r > 13) return false;
  const int inset = (r == 0 || r == 13) ? 2 : (r == 1 || r == 12) ? 1 : 0;
  return c >= 2 + inset && c <= 13 - inset;
}

// `facing` is 0 to 3 (down, left, up, right) and `frame` 0 to 2. A body pixel with a neighbour
// above, below or beside it outside the body becomes outline.
SpritePicture walker(uint8_t body, int facing, int frame) {
  SpritePicture p = blank();
  for (int r = 0; r < spritePixels; ++r) {
    for (int c = 0; c < spritePixels; ++c) {
      if (!inBody(c, r)) continue;
      const bool edge =
          !inBody(c - 1, r) || !inBody(c + 1, r) || !inBody(c, r - 1) || !inBody(c, r + 1);
      set(p, c, r, edge ? figure::outline : body);
    }
  }
  constexpr int markCol[4] = {6, 3, 6, 9};  // down, left, up, right
  constexpr int markRow[4] = {8, 5, 2, 5};
  fillBlock(p, markCol[facing], markRow[facing], markCol[facing] + 3, markRow[facing] + 3,
            figure::facingMark[facing]);
  // The feet are a 2 x 2 block below the body that moves 3 columns a frame: columns 4, 7 and 10.
  fillBlock(p, 4 + 3 * frame, 14, 5 + 3 * frame, 15, figure::feet);
  return p;
}

SpritePicture chevron(int quarterTurns) {
  SpritePicture up = blank();
  // Two arms, two pixels thick, run down from a tip at columns 7 and 8 of row 3 to row 9.
  for (int k = 0; k <= 6; ++k) {
    for (int t = 0; t <= 1; ++t) {
      set(up, 7 - k + t, 3 + k, figure::boomerang);
      set(up, 8 + k - t, 3 + k, figure::boomerang);
    }
  }
  SpritePicture p = up;
  for (int q = 0; q < quarterTurns; ++q) {
    SpritePicture turned = blank();
    // One clockwise quarter turn: column c, row r moves to column 15 - r, row c, so the tip at (7,
    // 3) goes to (12, 7).
    for (int r = 0; r < spritePixels; ++r)
      for (int c = 0; c < spritePixels; ++c)
        turned[c * spritePixels + (spritePixels - 1 - r)] = p[r * spritePixels + c];
    p = turned;
  }
  return p;
}

}  // namespace

std::vector<uint8_t> encodeSpriteLibrary(const std::vector<SpritePicture>& pictures) {
  std::vector<std::vector<uint8_t>> sprites;
  // Sprites are encoded first, since the offsets depend on their sizes. The total is checked
  // before any offset is cut to 16 bits.
  std::size_t size = 2 * pictures.size();
  for (const SpritePicture& picture : pictures) {
    sprites.push_back(encodeSprite(picture));
    size += sprites.back().size();
  }
  if (size > 0xFFFF) throw std::length_error("a sprite library holds at most 65535 bytes");
  std::vector<uint8_t> file;
  // Offsets count from the start of the file, table included: with 28 pictures the first is 56.
  std::size_t at = 2 * pictures.size();
  for (const std::vector<uint8_t>& sprite : sprites) {
    put16(file, static_cast<int>(at));
    at += sprite.size();
  }
  for (const std::vector<uint8_t>& sprite : sprites)
    file.insert(file.end(), sprite.begin(), sprite.end());
  return file;
}

std::vector<SpritePicture> testFigures() {
  std::vector<SpritePicture> figures;
  SpritePicture cross = blank();
  for (int k = 2; k <= 13; ++k) {
    set(cross, k, k, figure::wrongSprite);
    set(cross, 15 - k, k, figure::wrongSprite);
  }
  figures.push_back(cross);
  // The order fixes the sprite numbers: 0 is the cross, 1 to 12 the hero, 13 to 24 the scripted
  // figure, 25 to 27 the boomerang. Within a body the number is first + 3 * facing + frame, so the
  // hero facing left in frame 2 is 1 + 3 + 2 = 6.
  for (const uint8_t body : {figure::heroBody, figure::scriptedBody}) {
    for (int facing = 0; facing < 4; ++facing)
      for (int frame = 0; frame < 3; ++frame) figures.push_back(walker(body, facing, frame));
  }
  for (int frame = 0; frame < 3; ++frame) figures.push_back(chevron(frame));
  return figures;
}

void writeTestSpriteLibrary(const std::filesystem::path& path) {
  writeFile(path, encodeSpriteLibrary(testFigures()));
}

}  // namespace testing_support
