// Indexed PNG reading: the optional pixel limit, checked on the header before the pixels.
#include "image/png.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/test_level.h"
#include "support/test_png.h"

namespace {

using testing_support::TempDir;

TEST(PngReader, APixelLimitRefusesLargerImagesAndOnlyThose) {
  TempDir dir;
  image::IndexedImage small;
  small.width = 16;
  small.height = 4;
  small.palette.assign(4, image::Rgb{});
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
      EXPECT_EQ(std::string(e.what()), path + ": the image is 16 x 4 pixels, more than the " +
                                           std::to_string(*c.maxPixels) + " accepted here");
    }
  }
}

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
    ASSERT_LT(bytes.size(), 400u);
    testing_support::writeFile(path, bytes);
    try {
      const image::IndexedImage read = image::readPng(path, c.maxPixels);
      EXPECT_EQ(c.outcome, Outcome::read) << "read without an error";
      EXPECT_EQ(read.width, c.width);
      EXPECT_EQ(read.pixels.size(), std::size_t{c.width} * c.height);
    } catch (const image::PngTooLarge& e) {
      EXPECT_EQ(c.outcome, Outcome::tooLarge) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    } catch (const image::PngError& e) {
      EXPECT_EQ(c.outcome, Outcome::damaged) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
  }
}

}  // namespace
