// PNG images: indexed 8-bit screenshots, tile and sprite sheets, and sheets of any colour type.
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

struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  friend bool operator==(Rgba, Rgba) = default;
};

// A picture as the colours it shows: what a sheet saved in any colour type means.
struct ColourImage {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<Rgba> pixels;  // width * height, row by row, 8 bits a channel, alpha 255 opaque
  // For an indexed PNG, the indices and palette as stored (with the alpha of each pixel in
  // `pixels`), so a caller can keep an index that already stands where it is wanted.
  std::optional<IndexedImage> indexed;

  const Rgba& at(uint32_t x, uint32_t y) const {
    return pixels[static_cast<std::size_t>(y) * width + x];
  }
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
// The bytes of the PNG writePng would write; PngError names `name`.
std::vector<uint8_t> encodePng(const IndexedImage& image, const std::string& name);

// Reads an indexed PNG of bit depth 1 to 8. Anything else (RGB, grey, 16-bit, a damaged or
// truncated file) throws PngError naming `path` and what is wrong. An image wider or taller
// than maxPngSide, or given `maxPixels` one of more pixels, throws PngTooLarge naming its size:
// the header is checked before any memory is taken for the pixels, so a small file claiming a
// huge image costs nothing.
IndexedImage readPng(const std::string& path, std::optional<uint64_t> maxPixels = std::nullopt);

// Reads a PNG of any colour type and depth (indexed, grey, RGB, with or without alpha or a
// transparent colour; 16-bit channels are cut to their top 8 bits) as RGBA, with the same size
// limits and errors as readPng. A file that is not a regular file (a directory, a FIFO) is
// refused before it is opened, here and in readPng.
ColourImage readPngColours(const std::string& path,
                           std::optional<uint64_t> maxPixels = std::nullopt);

// The 6-bit VGA palette (768 bytes) as 8-bit colours, widened as the hosts show it.
std::vector<Rgb> widenPalette(const uint8_t* dac6bit, int entries = 256);

}  // namespace image
