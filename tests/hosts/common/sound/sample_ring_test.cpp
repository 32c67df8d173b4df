// The ring between the main flow's rendering and the sound device: order kept across the wrap,
// silence and a count where the device outruns the rendering, drops where the device stalls.
#include "hosts/common/sound/sample_ring.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace hosts {
namespace {

TEST(SampleRing, KeepsOrderAcrossTheWrapAndCountsWhatItCouldNotGive) {
  SampleRing ring(10);
  std::vector<int16_t> in(25);
  std::iota(in.begin(), in.end(), int16_t{1});
  std::vector<int16_t> out(7);

  EXPECT_EQ(ring.write(in.data(), 6), 6u);
  EXPECT_EQ(ring.read(out.data(), 4), 4u);
  EXPECT_EQ(out, (std::vector<int16_t>{1, 2, 3, 4, 0, 0, 0}));
  // Nine more fill the ring past its end: eight fit beside the two still held.
  EXPECT_EQ(ring.write(in.data() + 6, 9), 8u);
  EXPECT_EQ(ring.droppedSamples(), 1u);
  EXPECT_EQ(ring.buffered(), 10u);
  out.assign(12, -1);
  // The device asks for more than there is: the rest is silence, counted.
  EXPECT_EQ(ring.read(out.data(), 12), 10u);
  EXPECT_EQ(out, (std::vector<int16_t>{5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0, 0}));
  EXPECT_EQ(ring.underrunSamples(), 2u);
  EXPECT_EQ(ring.played(), 16u) << "silence counts as played: the device's clock went on";
  EXPECT_EQ(ring.buffered(), 0u);
}

}  // namespace
}  // namespace hosts
