// Indexed 8-bit PNG images: screenshots, tile and sprite sheets.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace image {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(Rgb, Rgb) = default;
};

struct IndexedImage {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> pixels;  // width * height palette indices, row by row
  std::vector<Rgb> palette;     // up to 256 entries
  int transparentIndex = -1;    // the one fully transparent entry, if the file names one

  uint8_t at(uint32_t x, uint32_t y) const { return pixels[y * width + x]; }
};

class PngError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An image with more pixels than the reader was asked to accept.
class PngTooLarge : public PngError {
 public:
  using PngError::PngError;
};

// The most pixels across and down readPng reads.
constexpr uint32_t maxPngSide = 16384;

// Writes `image` as an 8-bit indexed PNG. Throws PngError naming `path` on failure.
void writePng(const std::string& path, const IndexedImage& image);

// Reads an indexed PNG of bit depth 1 to 8. Anything else (RGB, grey, 16-bit, a damaged or
// truncated file) throws PngError naming `path` and what is wrong. An image wider or taller
// than maxPngSide, or given `maxPixels` one of more pixels, throws PngTooLarge naming its size:
// the header is checked before any memory is taken for the pixels, so a small file claiming a
// huge image costs nothing.
IndexedImage readPng(const std::string& path, std::optional<uint64_t> maxPixels = std::nullopt);

// The 6-bit VGA palette (768 bytes) as 8-bit colours, widened as the hosts show it.
std::vector<Rgb> widenPalette(const uint8_t* dac6bit, int entries = 256);

}  // namespace image
