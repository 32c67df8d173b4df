// Hand-made sprite libraries for tests: 16 x 16 pictures encoded as SPRITELIB.DAT, and a set
// of figures that tell the actors, their facings and their walking frames apart.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace testing_support {

inline constexpr int spritePixels = 16;
inline constexpr int16_t clearPixel = -1;  // left as it is when the sprite is drawn

// A sprite as a picture: pixel (c, r) at 16r + c, a palette index or clearPixel.
using SpritePicture = std::array<int16_t, spritePixels * spritePixels>;

// The library file of `pictures`, sprite n being pictures[n]: the offset table, then each
// sprite as runs of its opaque pixels within a row, with the skips between them counted in
// 320-byte rows. A picture with no opaque pixel becomes one run of length 0.
std::vector<uint8_t> encodeSpriteLibrary(const std::vector<SpritePicture>& pictures);

// Colours of the test figures.
namespace figure {
inline constexpr uint8_t outline = 0;
inline constexpr uint8_t heroBody = 135;      // sprites 1 to 12 (the hero's and the twin's)
inline constexpr uint8_t scriptedBody = 231;  // sprites 13 to 24
inline constexpr uint8_t boomerang = 87;      // sprites 25 to 27
inline constexpr uint8_t wrongSprite = 12;    // sprite 0, which no actor shows
inline constexpr uint8_t feet = 6;
// The mark on the side the figure faces: down, left, up, right.
inline constexpr std::array<uint8_t, 4> facingMark = {15, 12, 14, 11};
}  // namespace figure

// The 28 figures of the test library. Sprite 0 is a cross (a wrong sprite number shows it).
// Sprites 1 + 12s + 3f + k (set s 0 for the hero, 1 for the scripted character; facing f;
// walking frame k 0 to 2) are a rounded body in the set's colour with a black outline, a 4 x 4
// mark in the facing's colour on the side faced, and a foot below whose column tells the frame.
// Sprites 25 to 27 are the boomerang, a chevron turned a quarter further in each frame.
std::vector<SpritePicture> testFigures();

// encodeSpriteLibrary(testFigures()), written to `path`.
void writeTestSpriteLibrary(const std::filesystem::path& path);

}  // namespace testing_support
