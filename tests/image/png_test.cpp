// PNG reading: the optional pixel limit checked on the header, every colour type as RGBA, and
// what is not a regular file.
#include "image/png.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <optional>
#include <string>

#include "support/test_level.h"
#include "support/test_png.h"

namespace {

using testing_support::TempDir;

// The limit is inclusive and counts pixels, not bytes: 16 x 4 is 64, so 64 passes and 63 refuses.
// A limit of 0 is a real limit that refuses this image; only an empty optional means no limit.
TEST(PngReader, APixelLimitRefusesLargerImagesAndOnlyThose) {
  TempDir dir;
  image::IndexedImage small;
  small.width = 16;
  small.height = 4;
  small.palette.assign(4, image::Rgb{});
  // Index 3 is the last of the four palette entries, so every pixel is valid and the file can be
  // written and read back.
  small.pixels.assign(64, 3);
  const std::string path = (dir.path() / "small.png").string();
  image::writePng(path, small);
  struct Case {
    std::optional<uint64_t> maxPixels;
    bool refused;
  };
  const Case cases[] = {{std::nullopt, false}, {64, false}, {1000, false}, {63, true}, {0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.maxPixels ? std::to_string(*c.maxPixels) : "no limit");
    if (!c.refused) {
      const image::IndexedImage read = image::readPng(path, c.maxPixels);
      EXPECT_EQ(read.pixels, small.pixels);
      continue;
    }
    try {
      image::readPng(path, c.maxPixels);
      ADD_FAILURE() << "no error";
    } catch (const image::PngTooLarge& e) {
      // The whole text is compared, so the path, both dimensions and the limit must all appear
      // exactly as worded here.
      EXPECT_EQ(std::string(e.what()), path + ": the image is 16 x 4 pixels, more than the " +
                                           std::to_string(*c.maxPixels) + " accepted here");
    }
  }
}

// Each file only claims its size in the header, which lets huge dimensions be tried without huge
// data. Two limits are at work: the caller's optional pixel count, and a fixed 16384 for each side
// that holds even when no count is given.
TEST(PngReader, SizesAreRefusedFromTheHeaderOfASmallFile) {
  TempDir dir;
  const std::string path = (dir.path() / "claim.png").string();
  enum class Outcome { read, tooLarge, damaged };
  struct Case {
    uint32_t width, height;
    std::optional<uint64_t> maxPixels;
    Outcome outcome;
    std::string error;
  };
  // The first row meets the side limit exactly and fails on its 268435456 pixels alone. The next
  // two hold few pixels but are one over on a single side, so width and height are both shown to
  // be checked.
  const Case cases[] = {
      {16384, 16384, 1u << 20, Outcome::tooLarge,
       "claim.png: the image is 16384 x 16384 pixels, more than the 1048576 accepted here"},
      {16385, 1, std::nullopt, Outcome::tooLarge,
       "claim.png: the image is 16385 x 1 pixels; at most 16384 across and down can be read"},
      {1, 16385, std::nullopt, Outcome::tooLarge, "the image is 1 x 16385 pixels; at most 16384"},
      {100000, 100000, 1u << 20, Outcome::tooLarge, "the image is 100000 x 100000 pixels"},
      // The file holds one row, so this one is whole.
      {16384, 1, std::nullopt, Outcome::read, ""},
      // Without a limit the reader goes on to the data, which runs out after one row.
      {2048, 2048, std::nullopt, Outcome::damaged, "claim.png: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    const std::vector<uint8_t> bytes = testing_support::pngClaimingSize(c.width, c.height);
    // Keeps the premise true: a file this short cannot hold the pixels that the large headers
    // claim.
    ASSERT_LT(bytes.size(), 400u);
    testing_support::writeFile(path, bytes);
    try {
      const image::IndexedImage read = image::readPng(path, c.maxPixels);
      EXPECT_EQ(c.outcome, Outcome::read) << "read without an error";
      EXPECT_EQ(read.width, c.width);
      EXPECT_EQ(read.pixels.size(), std::size_t{c.width} * c.height);
    } catch (const image::PngTooLarge& e) {
      // The outcome is checked as well as the text, so an error of the wrong type fails the case
      // even when its message would match.
      EXPECT_EQ(c.outcome, Outcome::tooLarge) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    } catch (const image::PngError& e) {
      EXPECT_EQ(c.outcome, Outcome::damaged) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
  }
}

// Covers the colour reader on files without a palette, then on an indexed one, where it must also
// hand back the original indices.
TEST(PngReader, EveryColourTypeReadsAsTheColoursItShows) {
  TempDir dir;
  const std::string path = (dir.path() / "c.png").string();
  // Two pixels: (10, 20, 30) opaque and (200, 100, 50) at alpha 0, in each colour type that
  // can hold them.
  struct Case {
    const char* name;
    int channels;
    std::vector<uint8_t> bytes;
    std::vector<image::Rgba> expected;
  };
  const Case cases[] = {
      {"RGB", 3, {10, 20, 30, 200, 100, 50}, {{10, 20, 30, 255}, {200, 100, 50, 255}}},
      {"RGBA", 4, {10, 20, 30, 255, 200, 100, 50, 0}, {{10, 20, 30, 255}, {200, 100, 50, 0}}},
      {"grey", 1, {10, 200}, {{10, 10, 10, 255}, {200, 200, 200, 255}}},
      {"grey and alpha", 2, {10, 255, 200, 0}, {{10, 10, 10, 255}, {200, 200, 200, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The channel count picks the colour type: 1 is grey, 2 grey with alpha, 3 RGB and 4 RGBA. The
    // bytes are the two pixels one after the other.
    testing_support::writeFile(path, testing_support::truecolourPng(2, 1, c.channels, c.bytes));
    const image::ColourImage read = image::readPngColours(path);
    EXPECT_EQ(read.width, 2u);
    EXPECT_FALSE(read.indexed.has_value());
    // Types without alpha come back as 255, grey is copied to all three components, and a pixel
    // with alpha 0 keeps its colour instead of being cleared.
    EXPECT_EQ(read.pixels, c.expected);
    // The indexed reader still refuses them.
    EXPECT_THROW(image::readPng(path), image::PngError);
  }
  // An indexed file gives its colours with each index's alpha, and its indices as stored.
  image::IndexedImage indexed;
  indexed.width = 2;
  indexed.height = 1;
  indexed.palette = {{1, 2, 3}, {4, 5, 6}};
  indexed.transparentIndex = 1;
  // The indices are in reverse palette order, so a reader that returned palette entries in
  // sequence would fail. Pixel 0 uses entry 1, the transparent one, and so reads as (4, 5, 6) with
  // alpha 0.
  indexed.pixels = {1, 0};
  image::writePng(path, indexed);
  const image::ColourImage read = image::readPngColours(path);
  EXPECT_EQ(read.pixels, (std::vector<image::Rgba>{{4, 5, 6, 0}, {1, 2, 3, 255}}));
  ASSERT_TRUE(read.indexed.has_value());
  EXPECT_EQ(read.indexed->pixels, indexed.pixels);
  EXPECT_EQ(read.indexed->transparentIndex, 1);
}

// A reader that simply opened these paths would hang: opening a FIFO for reading waits for a
// writer, and /dev/zero never comes to an end. A regression here may therefore show up as a test
// that does not finish.
TEST(PngReader, WhatIsNotARegularFileIsRefusedWithoutBlocking) {
  TempDir dir;
  const std::string fifo = (dir.path() / "fifo.png").string();
  // No process opens the other end, so a blocking open would wait for good.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string path;
    std::string error;
  };
  const Case cases[] = {
      {fifo, "fifo.png: is not a regular file; give a PNG file"},
      {dir.path().string(), ": is a directory, not a PNG file"},
      {"/dev/zero", "/dev/zero: is not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    try {
      image::readPngColours(c.path);
      ADD_FAILURE() << "no error";
    } catch (const image::PngError& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
  }
}

TEST(PngWriter, AFailedWriteIsReportedAndLeaksNothing) {
  // /dev/full takes the open and fails every write: libpng's error jump or the final flush
  // reports it; the sanitizer build would show a leak of what the jump skipped.
  image::IndexedImage big;
  big.width = big.height = 512;
  big.palette.assign(256, image::Rgb{});
  big.pixels.resize(512 * 512);
  // Scattered indices compress badly, so there is plenty of output to fail on. Bits 24 to 31 of
  // the product are kept: i = 1 gives 0x9E3779B1 and so index 0x9E, or 158. The palette has 256
  // entries, so every byte value is a valid index.
  for (std::size_t i = 0; i < big.pixels.size(); ++i)
    big.pixels[i] = static_cast<uint8_t>(i * 2654435761u >> 24);
  big.transparentIndex = 3;
  try {
    image::writePng("/dev/full", big);
    ADD_FAILURE() << "no error";
  } catch (const image::PngError& e) {
    // Calling rfind from position 0 tests for a prefix. The rest of the message is left open
    // because it depends on which step reported the failure.
    EXPECT_EQ(std::string(e.what()).rfind("/dev/full: ", 0), 0u) << e.what();
  }
}

}  // namespace
