// Finding a sheet's colours in a palette: as the DAC shows them, duplicates, the nearest entry.
#include "authoring/palette_map.h"

#include <gtest/gtest.h>

#include "authoring/asset_files.h"

namespace {

// A palette whose entry i is (i % 64, i / 64 * 16, 7) as DAC values, with entry 200 a second
// copy of entry 5.
authoring::ColourTarget palette() {
  authoring::ColourTarget t;
  for (int i = 0; i < 256; ++i) {
    t.dac[3 * i] = static_cast<uint8_t>(i % 64);
    t.dac[3 * i + 1] = static_cast<uint8_t>(i / 64 * 16);
    t.dac[3 * i + 2] = 7;
  }
  std::copy_n(&t.dac[3 * 5], 3, &t.dac[3 * 200]);
  t.name = "the test palette";
  return t;
}

TEST(ColourMapper, FindsEachColourAsTheDacShowsIt) {
  authoring::ColourMapper mapper(palette());
  struct Case {
    const char* name;
    image::Rgb colour;
    int storedIndex;
    int entry;
  };
  const Case cases[] = {
      {"widened as the hosts show it", {(9 << 2) | (9 >> 4), 16 << 2 | 1, 7 << 2 | 1}, -1, 73},
      {"the low two bits are not the DAC's", {9 << 2 | 3, 16 << 2, 7 << 2}, -1, 73},
      {"a colour held twice: the lower entry", {5 << 2, 0, 7 << 2}, -1, 5},
      {"an indexed sheet keeps its own index of it", {5 << 2, 0, 7 << 2}, 200, 200},
      {"an index whose colour is elsewhere is not kept", {5 << 2, 0, 7 << 2}, 6, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(mapper.lookup({0, 0, c.colour, c.storedIndex}), c.entry);
    EXPECT_EQ(mapper.map({0, 0, c.colour, c.storedIndex}), c.entry);
  }
  EXPECT_EQ(mapper.finish("s.png").movedPixels, 0u);
}

TEST(ColourMapper, MissingColoursAreListedWithTheirNearestEntryAndCounted) {
  authoring::ColourMapper mapper(palette());
  // Blue 255 is in no entry (all have blue 7): every colour here is missing. Twelve colours,
  // the first one on three pixels.
  for (uint32_t n = 0; n < 3; ++n) mapper.map({n, 0, {4 << 2, 0, 255}, -1});
  for (uint32_t n = 1; n < 12; ++n) mapper.map({n, 1, {static_cast<uint8_t>(n * 20), 0, 255}, -1});
  try {
    mapper.finish("s.png");
    ADD_FAILURE() << "no error";
  } catch (const authoring::AssetError& e) {
    const std::string text = e.what();
    EXPECT_EQ(text.rfind("s.png: 12 colours are not in the test palette:\n"
                         "  pixel (0, 0) is (16, 0, 255) #1000FF (as are 2 more pixels); the "
                         "nearest entry is 4, (16, 0, 28) #10001C\n"
                         "  pixel (1, 1) is (20, 0, 255) #1400FF; the nearest entry is 5,",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("\n  ... and 4 more colours\n  hint: "), std::string::npos) << text;
  }

  authoring::ColourTarget nearest = palette();
  nearest.nearest = true;
  authoring::ColourMapper moving(nearest);
  EXPECT_EQ(moving.map({0, 0, {4 << 2, 0, 255}, -1}), 4);
  EXPECT_EQ(moving.map({1, 0, {4 << 2, 0, 255}, -1}), 4);
  const authoring::MappingSummary moved = moving.finish("s.png");
  EXPECT_EQ(moved.movedPixels, 2u);
  EXPECT_EQ(moved.movedColours, 1);
}

}  // namespace
