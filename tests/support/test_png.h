// Hand-made PNG files for tests of what the image reader refuses.
#pragma once

#include <cstdint>
#include <vector>

namespace testing_support {

// A PNG file of about a hundred bytes whose header claims an 8-bit indexed image of `width` x
// `height`, but whose data holds a single row of it: tiny on disk, vast to a reader that
// believes the header and makes room for the pixels.
std::vector<uint8_t> pngClaimingSize(uint32_t width, uint32_t height);

}  // namespace testing_support
