// Hand-made PNG files for tests of what the image reader refuses.
#pragma once

#include <cstdint>
#include <vector>

namespace testing_support {

// A PNG file of about a hundred bytes whose header claims an 8-bit indexed image of `width` x
// `height`, but whose data holds a single row of it: tiny on disk, vast to a reader that
// believes the header and makes room for the pixels.
std::vector<uint8_t> pngClaimingSize(uint32_t width, uint32_t height);

// A PNG file of 8-bit channels without a palette: `channels` 1 (grey), 2 (grey and alpha),
// 3 (RGB) or 4 (RGBA), `pixels` row by row, `channels` bytes a pixel. Image editors save
// sheets like this; the tool's writer never does.
std::vector<uint8_t> truecolourPng(uint32_t width, uint32_t height, int channels,
                                   const std::vector<uint8_t>& pixels);

}  // namespace testing_support
