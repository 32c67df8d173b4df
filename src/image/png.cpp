// Indexed PNG reading and writing with libpng.
#include "image/png.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <memory>

#include "core/dac.h"

namespace image {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

[[noreturn]] void pngError(png_structp png, png_const_charp message) {
  auto* text = static_cast<std::string*>(png_get_error_ptr(png));
  *text = message;
  std::longjmp(png_jmpbuf(png), 1);
}

void pngWarning(png_structp, png_const_charp) {}

}  // namespace

std::vector<Rgb> widenPalette(const uint8_t* dac, int entries) {
  std::vector<Rgb> out(static_cast<std::size_t>(entries));
  for (int i = 0; i < entries; ++i)
    out[i] = {core::widenDac(dac[3 * i]), core::widenDac(dac[3 * i + 1]),
              core::widenDac(dac[3 * i + 2])};
  return out;
}

void writePng(const std::string& path, const IndexedImage& image) {
  if (image.palette.empty() || image.palette.size() > 256)
    throw PngError(path + ": a palette of 1 to 256 colours is needed");
  if (image.pixels.size() != static_cast<std::size_t>(image.width) * image.height ||
      image.width == 0 || image.height == 0)
    throw PngError(path + ": image size does not match its pixels");
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) throw PngError(path + ": cannot create the file");
  std::string message;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &message, pngError, pngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    throw PngError(path + ": out of memory");
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw PngError(path + ": " + message);
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> colours;
  for (const Rgb& c : image.palette) colours.push_back({c.r, c.g, c.b});
  png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
  std::vector<png_byte> alpha;
  if (image.transparentIndex >= 0 && image.transparentIndex < static_cast<int>(colours.size())) {
    alpha.assign(static_cast<std::size_t>(image.transparentIndex) + 1, 255);
    alpha.back() = 0;
    png_set_tRNS(png, info, alpha.data(), static_cast<int>(alpha.size()), nullptr);
  }
  png_write_info(png, info);
  for (uint32_t y = 0; y < image.height; ++y) {
    png_write_row(png,
                  const_cast<png_bytep>(&image.pixels[static_cast<std::size_t>(y) * image.width]));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  if (std::fflush(file.get()) != 0) throw PngError(path + ": write failed");
}

IndexedImage readPng(const std::string& path, std::optional<uint64_t> maxPixels) {
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) throw PngError(path + ": cannot open the file");
  png_byte signature[8];
  if (std::fread(signature, 1, 8, file.get()) != 8 || png_sig_cmp(signature, 0, 8) != 0)
    throw PngError(path + ": not a PNG file");
  std::string message;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &message, pngError, pngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    throw PngError(path + ": out of memory");
  }
  IndexedImage image;
  std::vector<png_bytep> rows;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    throw PngError(path + ": " + (message.empty() ? "damaged PNG data" : message));
  }
  png_init_io(png, file.get());
  png_set_sig_bytes(png, 8);
  // The size limits are checked below rather than by libpng, whose message names no size.
  png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
  png_read_info(png, info);
  {
    const uint32_t width = png_get_image_width(png, info);
    const uint32_t height = png_get_image_height(png, info);
    const std::string size = std::to_string(width) + " x " + std::to_string(height);
    std::string refusal;
    if (width > maxPngSide || height > maxPngSide)
      refusal = path + ": the image is " + size + " pixels; at most " + std::to_string(maxPngSide) +
                " across and down can be read";
    else if (maxPixels && uint64_t{width} * height > *maxPixels)
      refusal = path + ": the image is " + size + " pixels, more than the " +
                std::to_string(*maxPixels) + " accepted here";
    if (!refusal.empty()) {
      png_destroy_read_struct(&png, &info, nullptr);
      throw PngTooLarge(refusal);
    }
  }
  const int colourType = png_get_color_type(png, info);
  const int depth = png_get_bit_depth(png, info);
  if (colourType != PNG_COLOR_TYPE_PALETTE) {
    png_destroy_read_struct(&png, &info, nullptr);
    throw PngError(path + ": not an indexed-colour PNG (save it with a palette)");
  }
  if (depth < 8) png_set_packing(png);
  png_colorp colours = nullptr;
  int count = 0;
  png_get_PLTE(png, info, &colours, &count);
  for (int i = 0; i < count; ++i)
    image.palette.push_back({colours[i].red, colours[i].green, colours[i].blue});
  png_bytep alpha = nullptr;
  int alphaCount = 0;
  if (png_get_tRNS(png, info, &alpha, &alphaCount, nullptr) && alpha) {
    for (int i = 0; i < alphaCount; ++i) {
      if (alpha[i] == 0) {
        image.transparentIndex = i;
        break;
      }
    }
  }
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  image.width = png_get_image_width(png, info);
  image.height = png_get_image_height(png, info);
  image.pixels.assign(static_cast<std::size_t>(image.width) * image.height, 0);
  rows.resize(image.height);
  for (uint32_t y = 0; y < image.height; ++y)
    rows[y] = &image.pixels[static_cast<std::size_t>(y) * image.width];
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  for (uint8_t p : image.pixels) {
    if (p >= image.palette.size())
      throw PngError(path + ": a pixel uses a colour outside the palette");
  }
  return image;
}

}  // namespace image
