// Building PNG files chunk by chunk, with zlib for the checksums and the image data.
#include "support/test_png.h"

#include <zlib.h>

#include <string>

namespace testing_support {
namespace {

// Assembles PNG files in memory: the signature, then chunks appended one after another to the same
// byte vector. Integers are written high byte first, as PNG wants them. Image rows get their
// filter byte before they are compressed into a single IDAT chunk. One builder makes consistent
// images, the other deliberately lets the header's height disagree with the data.
void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// The length counts the data alone, while the checksum covers type and data; hence the joined
// buffer.
void chunk(std::vector<uint8_t>& out, const std::string& type, const std::vector<uint8_t>& data) {
  put32(out, static_cast<uint32_t>(data.size()));
  std::vector<uint8_t> typed(type.begin(), type.end());
  typed.insert(typed.end(), data.begin(), data.end());
  out.insert(out.end(), typed.begin(), typed.end());
  put32(out, static_cast<uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
}

std::vector<uint8_t> compressed(const std::vector<uint8_t>& raw) {
  // The worst-case size; compress() replaces it with the real one, to which the buffer is then
  // cut.
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packedSize);
  compress(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()));
  packed.resize(packedSize);
  return packed;
}

}  // namespace

// `channels` must be 1 to 4, as it indexes the table below, and `pixels` must hold width * height
// * channels bytes.
std::vector<uint8_t> truecolourPng(uint32_t width, uint32_t height, int channels,
                                   const std::vector<uint8_t>& pixels) {
  static const uint8_t colourTypes[] = {0, 0, 4, 2, 6};  // by channel count
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  put32(header, width);
  put32(header, height);
  // Bit depth 8, the colour type, then the standard compression and filter methods and no
  // interlacing.
  header.insert(header.end(), {8, colourTypes[channels], 0, 0, 0});
  chunk(out, "IHDR", header);
  std::vector<uint8_t> raw;
  const std::size_t rowBytes = static_cast<std::size_t>(width) * channels;
  // Each row grows by its filter byte: a 2 x 2 RGB image has 6 bytes a row and 2 * 7 = 14 bytes to
  // compress.
  for (uint32_t y = 0; y < height; ++y) {
    raw.push_back(0);  // no filter
    raw.insert(raw.end(), pixels.begin() + static_cast<long>(y * rowBytes),
               pixels.begin() + static_cast<long>((y + 1) * rowBytes));
  }
  chunk(out, "IDAT", compressed(raw));
  chunk(out, "IEND", {});
  return out;
}

std::vector<uint8_t> pngClaimingSize(uint32_t width, uint32_t height) {
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  put32(header, width);
  put32(header, height);
  header.insert(header.end(), {8, 3, 0, 0, 0});  // depth 8, indexed, no interlace
  chunk(out, "IHDR", header);
  // A single black entry, enough for the one colour index the row uses.
  chunk(out, "PLTE", {0, 0, 0});
  // One row of colour 0: a filter byte and `width` zero bytes, compressed.
  const std::vector<uint8_t> row(static_cast<std::size_t>(width) + 1, 0);
  // Only width + 1 bytes are compressed, whatever the height, and zeros pack tightly, so the file
  // stays small.
  uLongf packedSize = compressBound(static_cast<uLong>(row.size()));
  std::vector<uint8_t> packed(packedSize);
  compress(packed.data(), &packedSize, row.data(), static_cast<uLong>(row.size()));
  packed.resize(packedSize);
  chunk(out, "IDAT", packed);
  chunk(out, "IEND", {});
  return out;
}

}  // namespace testing_support
