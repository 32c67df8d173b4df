// What the benchmarks share: a sprite library of typical figures, in a scratch directory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace bench {

// A SPRITELIB.DAT of `sprites` sprites that all share one 16 x 16 figure drawn as an actor
// sprite is: one centred run per row, 204 opaque pixels in all.
std::vector<uint8_t> figureLibrary(int sprites);

// A fresh directory under the system's temporary directory holding `figureLibrary(sprites)`
// as SPRITELIB.DAT; removed on destruction.
class FigureDirectory {
 public:
  explicit FigureDirectory(int sprites);
  ~FigureDirectory();
  FigureDirectory(const FigureDirectory&) = delete;
  FigureDirectory& operator=(const FigureDirectory&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace bench
