// PNG reading and writing with libpng.
#include "image/png.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "core/dac.h"
#include "files/names.h"

namespace image {
namespace {

// Reads PNG files into palette indices or RGBA pixels and writes indexed images as 8-bit palette
// PNGs, with libpng doing the coding. Both readers go through decode, which checks the file and
// its size before filling a Decoded; both writers go through encode, which sends its output to a
// file or a byte vector. A libpng error jumps back to the setjmp in decode or encode, which frees
// the libpng structs and throws PngError, so locals with destructors have to be built before that
// setjmp.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The error pointer is the caller's message string, handed over when the struct was created. The
// text is copied there because it has to outlive the jump, and libpng requires that an error
// handler does not return.
[[noreturn]] void pngError(png_structp png, png_const_charp message) {
  auto* text = static_cast<std::string*>(png_get_error_ptr(png));
  *text = message;
  std::longjmp(png_jmpbuf(png), 1);
}

// Given so that warnings are dropped; libpng's default handler would print them.
void pngWarning(png_structp, png_const_charp) {}

// Opens a PNG for reading, refusing what is not a regular file before fopen could block on it.
File openForReading(const std::string& path) {
  const std::filesystem::path named = files::pathOf(path);
  std::error_code ec;
  // Links are followed, so a link to a regular file is accepted.
  const std::filesystem::file_status st = std::filesystem::status(named, ec);
  // A missing file may be reported by status alone, with no error code; ENOENT's text is used
  // then.
  if (ec || !std::filesystem::exists(st))
    throw PngError(path + ": cannot open the file (" +
                   (ec ? ec.message() : std::string(std::strerror(ENOENT))) + ")");
  if (std::filesystem::is_directory(st)) throw PngError(path + ": is a directory, not a PNG file");
  if (!std::filesystem::is_regular_file(st))
    throw PngError(path + ": is not a regular file; give a PNG file");
  File file(files::openFile(named, "rb"));
  if (!file) throw PngError(path + ": cannot open the file (" + std::strerror(errno) + ")");
  // This moves the file 8 bytes on, which decode has to tell libpng. A file shorter than 8 bytes
  // is refused here too.
  png_byte signature[8];
  if (std::fread(signature, 1, 8, file.get()) != 8 || png_sig_cmp(signature, 0, 8) != 0)
    throw PngError(path + ": not a PNG file");
  return file;
}

// The size limits, checked on the header before any memory is taken for the pixels. Returns
// the refusal, or an empty string.
std::string sizeRefusal(const std::string& path, uint32_t width, uint32_t height,
                        std::optional<uint64_t> maxPixels) {
  const std::string size = std::to_string(width) + " x " + std::to_string(height);
  if (width > maxPngSide || height > maxPngSide)
    return path + ": the image is " + size + " pixels; at most " + std::to_string(maxPngSide) +
           " across and down can be read";
  // Widened before multiplying, since 65536 x 65536 would wrap to 0 in 32 bits. A count equal to
  // the limit passes, and without a limit only the sides are checked.
  if (maxPixels && uint64_t{width} * height > *maxPixels)
    return path + ": the image is " + size + " pixels, more than the " +
           std::to_string(*maxPixels) + " accepted here";
  return "";
}

// One read of a whole PNG. Indexed images come back as indices (with the palette and each
// index's alpha); any other colour type is expanded to 8-bit RGBA when `anyColourType`, and
// refused otherwise. Everything with a destructor lives outside the setjmp scope's reach:
// declared before setjmp, so a longjmp from libpng skips no destructor.
struct Decoded {
  IndexedImage indexed;
  std::vector<uint8_t> alphaByIndex;  // indexed: 256 entries, 255 where tRNS says nothing
  std::vector<uint8_t> rgba;          // other colour types: 4 bytes a pixel
  // Tells which buffer holds the pixels; width and height are in `indexed` either way.
  bool isIndexed = false;
};

// Nothing owns the libpng structs, so each way out after their creation destroys them by hand.
// When this throws, `out` may be partly filled.
void decode(const std::string& path, std::optional<uint64_t> maxPixels, bool anyColourType,
            Decoded& out) {
  File file = openForReading(path);
  std::string message;
  std::string refusal;
  std::vector<png_bytep> rows;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &message, pngError, pngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // A null info covers both failures, as the destroy call accepts a null png.
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    throw PngError(path + ": out of memory");
  }
  // Returns 0 at first and non-zero when pngError jumps here. png and info are not reassigned
  // after this point, so they still hold their values after a jump.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    throw PngError(path + ": damaged or truncated PNG data" +
                   (message.empty() ? "" : " (" + message + ")"));
  }
  png_init_io(png, file.get());
  // openForReading has already consumed the signature; without this libpng would look for it again
  // and fail.
  png_set_sig_bytes(png, 8);
  // The size limits are checked below rather than by libpng, whose message names no size.
  png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
  png_read_info(png, info);
  refusal =
      sizeRefusal(path, png_get_image_width(png, info), png_get_image_height(png, info), maxPixels);
  if (!refusal.empty()) {
    png_destroy_read_struct(&png, &info, nullptr);
    throw PngTooLarge(refusal);
  }
  const int colourType = png_get_color_type(png, info);
  const int depth = png_get_bit_depth(png, info);
  out.isIndexed = colourType == PNG_COLOR_TYPE_PALETTE;
  if (!out.isIndexed && !anyColourType) {
    png_destroy_read_struct(&png, &info, nullptr);
    throw PngError(path + ": not an indexed-colour PNG (save it with a palette)");
  }
  if (out.isIndexed) {
    // Unpacks 1, 2 and 4 bit pixels to one index a byte without scaling them, so index 3 stays 3.
    if (depth < 8) png_set_packing(png);
    png_colorp colours = nullptr;
    int count = 0;
    png_get_PLTE(png, info, &colours, &count);
    out.indexed.palette.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
      out.indexed.palette.push_back({colours[i].red, colours[i].green, colours[i].blue});
    out.alphaByIndex.assign(256, 255);
    png_bytep alpha = nullptr;
    int alphaCount = 0;
    if (png_get_tRNS(png, info, &alpha, &alphaCount, nullptr) && alpha) {
      // tRNS may be shorter than the palette. Alphas 255, 0 for four colours give 255, 0, 255, 255
      // and transparentIndex 1; a later zero does not replace the first.
      for (int i = 0; i < alphaCount && i < 256; ++i) {
        out.alphaByIndex[static_cast<std::size_t>(i)] = alpha[i];
        if (alpha[i] == 0 && out.indexed.transparentIndex < 0) out.indexed.transparentIndex = i;
      }
    }
  } else {
    png_set_expand(png);  // grey below 8 bits to 8, a tRNS colour to alpha
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    // Fills in 255 only where the image has no alpha by now, so each pixel ends up as 4 bytes.
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  }
  png_set_interlace_handling(png);
  // Applies the transformations asked for above, so they must all be set before this; rows then
  // have the layout that bytesPerPixel assumes.
  png_read_update_info(png, info);
  const uint32_t width = png_get_image_width(png, info);
  const uint32_t height = png_get_image_height(png, info);
  const std::size_t bytesPerPixel = out.isIndexed ? 1 : 4;
  std::vector<uint8_t>& pixels = out.isIndexed ? out.indexed.pixels : out.rgba;
  pixels.assign(std::size_t{width} * height * bytesPerPixel, 0);
  rows.resize(height);
  // The rows point into one buffer without gaps: at 320 pixels of RGBA, row 2 starts at byte 2 x
  // 320 x 4 = 2560.
  for (uint32_t y = 0; y < height; ++y) rows[y] = &pixels[std::size_t{y} * width * bytesPerPixel];
  png_read_image(png, rows.data());
  // Reads on to the end chunk, so a file cut off after its pixels fails as well.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  out.indexed.width = width;
  out.indexed.height = height;
  // Lets readPngColours look up the palette without a check of its own. The structs are already
  // freed, so throwing here leaks nothing.
  if (out.isIndexed)
    for (uint8_t p : out.indexed.pixels)
      if (p >= out.indexed.palette.size())
        throw PngError(path + ": a pixel uses a colour outside the palette");
}

}  // namespace

// `dac` must hold 3 bytes per entry: entry 2 is read from bytes 6, 7 and 8.
std::vector<Rgb> widenPalette(const uint8_t* dac, int entries) {
  std::vector<Rgb> out(static_cast<std::size_t>(entries));
  for (int i = 0; i < entries; ++i)
    out[i] = {core::widenDac(dac[3 * i]), core::widenDac(dac[3 * i + 1]),
              core::widenDac(dac[3 * i + 2])};
  return out;
}

namespace {

// libpng hands over the output piece by piece; the io pointer is the vector encode was given.
extern "C" void appendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  bytes->insert(bytes->end(), data, data + length);
}

extern "C" void flushNothing(png_structp /*png*/) {}

// Encodes `image` into `file`, or into `bytes` when `file` is null.
void encode(std::FILE* file, std::vector<uint8_t>* bytes, const std::string& path,
            const IndexedImage& image);

}  // namespace

void writePng(const std::string& path, const IndexedImage& image) {
  std::FILE* file = files::openFile(files::pathOf(path), "wb");
  if (!file) throw PngError(path + ": cannot create the file (" + std::strerror(errno) + ")");
  try {
    encode(file, nullptr, path, image);
  } catch (const PngError&) {
    std::fclose(file);
    throw;
  }
  // Buffered bytes may fail to reach the disk only now, so both the flush and the close are
  // checked. The close comes first in the condition below, so it happens even after a failed
  // flush.
  const bool flushed = std::fflush(file) == 0 && !std::ferror(file);
  const int error = errno;
  if (std::fclose(file) != 0 || !flushed)
    throw PngError(path + ": write failed (" + std::strerror(errno ? errno : error) + ")");
}

// `name` is used only in error messages.
std::vector<uint8_t> encodePng(const IndexedImage& image, const std::string& name) {
  std::vector<uint8_t> bytes;
  encode(nullptr, &bytes, name, image);
  return bytes;
}

namespace {

void encode(std::FILE* file, std::vector<uint8_t>* bytes, const std::string& path,
            const IndexedImage& image) {
  if (image.palette.empty() || image.palette.size() > 256)
    throw PngError(path + ": a palette of 1 to 256 colours is needed");
  // The row pointers below rely on this: pixels must hold exactly width x height indices, and
  // neither side may be 0.
  if (image.pixels.size() != static_cast<std::size_t>(image.width) * image.height ||
      image.width == 0 || image.height == 0)
    throw PngError(path + ": image size does not match its pixels");
  // Built before setjmp, so that libpng's error jump skips no destructor.
  std::vector<png_color> colours;
  for (const Rgb& c : image.palette) colours.push_back({c.r, c.g, c.b});
  std::vector<png_byte> alpha;
  // tRNS need only reach the transparent index: index 3 gives 255, 255, 255, 0. An index outside
  // the palette, such as a negative one, writes no tRNS.
  if (image.transparentIndex >= 0 && image.transparentIndex < static_cast<int>(colours.size())) {
    alpha.assign(static_cast<std::size_t>(image.transparentIndex) + 1, 255);
    alpha.back() = 0;
  }
  std::string message;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &message, pngError, pngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    throw PngError(path + ": out of memory");
  }
  // Cleared so that an older error is not reported as the reason for a failed write.
  errno = 0;
  if (setjmp(png_jmpbuf(png))) {
    // libpng says only "Write Error"; the system says why.
    const int error = errno;
    png_destroy_write_struct(&png, &info);
    throw PngError(
        path + ": write failed (" +
        (file && std::ferror(file) && error ? std::string(std::strerror(error)) : message) + ")");
  }
  if (file)
    png_init_io(png, file);
  else
    png_set_write_fn(png, bytes, appendBytes, flushNothing);
  // The depth is 8 even for small palettes, so each row of `pixels` can be passed on as it is.
  png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
  if (!alpha.empty())
    png_set_tRNS(png, info, alpha.data(), static_cast<int>(alpha.size()), nullptr);
  png_write_info(png, info);
  for (uint32_t y = 0; y < image.height; ++y) {
    png_write_row(png,
                  const_cast<png_bytep>(&image.pixels[static_cast<std::size_t>(y) * image.width]));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
}

}  // namespace

// Refuses PNGs without a palette, since their pixels have no indices to return.
IndexedImage readPng(const std::string& path, std::optional<uint64_t> maxPixels) {
  Decoded decoded;
  decode(path, maxPixels, false, decoded);
  return std::move(decoded.indexed);
}

ColourImage readPngColours(const std::string& path, std::optional<uint64_t> maxPixels) {
  Decoded decoded;
  decode(path, maxPixels, true, decoded);
  ColourImage out;
  out.width = decoded.indexed.width;
  out.height = decoded.indexed.height;
  out.pixels.resize(std::size_t{out.width} * out.height);
  if (decoded.isIndexed) {
    const IndexedImage& in = decoded.indexed;
    // decode has checked each index against the palette, and alphaByIndex has 256 entries, so both
    // lookups stay in range.
    for (std::size_t i = 0; i < out.pixels.size(); ++i) {
      const uint8_t p = in.pixels[i];
      const Rgb c = in.palette[p];
      out.pixels[i] = {c.r, c.g, c.b, decoded.alphaByIndex[p]};
    }
    // Moved only after the loop, because `in` refers to it.
    out.indexed = std::move(decoded.indexed);
  } else {
    for (std::size_t i = 0; i < out.pixels.size(); ++i)
      out.pixels[i] = {decoded.rgba[4 * i], decoded.rgba[4 * i + 1], decoded.rgba[4 * i + 2],
                       decoded.rgba[4 * i + 3]};
  }
  return out;
}

}  // namespace image
