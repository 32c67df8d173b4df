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

TEST(PngReader, AHugeSizeInASmallFileIsRefusedFromItsHeader) {
  TempDir dir;
  const std::vector<uint8_t> bytes = testing_support::pngClaimingSize(16384, 16384);
  ASSERT_LT(bytes.size(), 200u);
  const std::string path = (dir.path() / "huge.png").string();
  testing_support::writeFile(path, bytes);
  try {
    image::readPng(path, 1u << 20);
    ADD_FAILURE() << "no error";
  } catch (const image::PngTooLarge& e) {
    EXPECT_NE(std::string(e.what()).find("huge.png: the image is 16384 x 16384 pixels"),
              std::string::npos)
        << e.what();
  }
  // Without a limit the reader goes on to the data, which runs out after one row.
  testing_support::writeFile(path, testing_support::pngClaimingSize(2048, 2048));
  try {
    image::readPng(path);
    ADD_FAILURE() << "no error";
  } catch (const image::PngTooLarge& e) {
    ADD_FAILURE() << "refused for its size without a limit: " << e.what();
  } catch (const image::PngError& e) {
    EXPECT_NE(std::string(e.what()).find("huge.png: "), std::string::npos) << e.what();
  }
}

}  // namespace
