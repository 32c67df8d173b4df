// The benchmarks' sprite library.
#include "support/figure_library.h"

#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

namespace bench {

// Builds a sprite library in memory and puts it on disk for benchmarks to load. The bytes are a
// table of 16-bit offsets, low byte first, then one figure of 16 rows, each a length, its pixels
// and a 16-bit skip. The directory class writes them on construction and deletes the whole
// directory on destruction.
std::vector<uint8_t> figureLibrary(int sprites) {
  constexpr int widths[16] = {6, 10, 12, 14, 14, 16, 16, 16, 16, 16, 16, 14, 14, 12, 10, 6};
  std::vector<uint8_t> file;
  auto put16 = [&file](int v) {
    file.push_back(static_cast<uint8_t>(v));
    file.push_back(static_cast<uint8_t>(v >> 8));
  };
  // Each entry is the table's own size, so all point at the one figure after it: 28 sprites give
  // 56. Above 32767 sprites the value no longer fits 16 bits.
  for (int n = 0; n < sprites; ++n) put16(2 * sprites);
  int lead = (16 - widths[0]) / 2;
  put16(lead);
  for (int r = 0; r < 16; ++r) {
    file.push_back(static_cast<uint8_t>(widths[r]));
    for (int k = 0; k < widths[r]; ++k) file.push_back(static_cast<uint8_t>(32 + (r + k) % 64));
    if (r == 15) {
      put16(0);
    } else {
      // On to the next row's first opaque pixel.
      const int nextLead = (16 - widths[r + 1]) / 2;
      // Row 0 ends at column 11 and row 1 starts at column 3, so the first skip is 320 - 11 + 3 =
      // 312.
      put16(320 - (lead + widths[r]) + nextLead);
      lead = nextLead;
    }
  }
  return file;
}

FigureDirectory::FigureDirectory(int sprites)
    : path_(std::filesystem::temp_directory_path() /
            ("tarnbel-bench-" + std::to_string(std::random_device()()))) {
  std::filesystem::create_directories(path_);
  const std::vector<uint8_t> file = figureLibrary(sprites);
  std::ofstream out(path_ / "SPRITELIB.DAT", std::ios::binary);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  if (!out) throw std::runtime_error("cannot write the benchmark's sprite library");
}

FigureDirectory::~FigureDirectory() {
  // Taking an error code keeps a failed delete from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace bench
