// Mapping the colours of a sheet onto the palette the game draws it with.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/frame.h"
#include "image/png.h"

namespace authoring {

// 256 entries of red, green, blue as 6-bit DAC values, as in EDITOR.DAT's palette block.
using DacPalette = graphics::Palette;

// The palette a sheet's colours are to be found in, and how to name it in messages.
struct ColourTarget {
  DacPalette dac{};
  std::string name;      // "the built-in palette", "the palette in palette.txt", ...
  bool nearest = false;  // a colour not in the palette takes its nearest entry instead of failing
};

// The built-in palette, the one every frame of the game is shown in.
ColourTarget builtinTarget();

// A pixel of a sheet as the mapper sees it: its position on the sheet (for messages), its
// colour, and for an indexed sheet the index it is stored as (-1 otherwise).
struct SheetPixel {
  uint32_t x = 0, y = 0;
  image::Rgb colour;
  int storedIndex = -1;
};

// What mapping a sheet did, for the caller to report.
struct MappingSummary {
  uint64_t movedPixels = 0;  // pixels given their nearest entry (only with `nearest`)
  int movedColours = 0;
};

// Finds each pixel's palette entry by its colour, not by its index, so a sheet saved with its
// palette in another order, or as RGB, gives the same entries. A colour is an entry's when it
// shows as that entry on the 6-bit DAC (the same top six bits in each channel). Where the
// palette holds a colour more than once, an indexed sheet keeps its own index when that entry
// has the colour, and otherwise the lowest entry with it is taken, which looks the same.
class ColourMapper {
 public:
  explicit ColourMapper(const ColourTarget& target);

  // The entry for `pixel`. A colour not in the palette is noted (or, with `nearest`, moved)
  // and gets the nearest entry: the closest in RGB to the colour as the DAC would show it, the
  // lowest such entry on a tie. Call finish() once every pixel has been mapped. Memory stays
  // small whatever the sheet: the nearest entries are kept by DAC colour, and only the first
  // few missing colours are kept for the message.
  uint8_t map(const SheetPixel& pixel);

  // The entry for `pixel` as map() finds it, or -1 for a colour not in the palette; notes
  // nothing.
  int lookup(const SheetPixel& pixel) const;

  // Throws AssetError naming `sheetName` when colours were missing and `nearest` was not set:
  // how many colours, then each of the first eight with the first pixel that has it, its RGB
  // value, how many pixels have it and the nearest entry, then how to fix it.
  MappingSummary finish(const std::string& sheetName) const;

  static constexpr std::size_t listedColours = 8;

 private:
  struct Missing {
    uint32_t rgb;
    uint32_t x, y;
    uint64_t pixels;
  };
  uint8_t nearestEntry(uint32_t key);

  ColourTarget target_;
  std::vector<image::Rgb> shown_;    // the palette as 8-bit colours
  std::vector<int16_t> firstEntry_;  // by dacKey: the lowest entry with it, or -1
  std::vector<int16_t> nearest_;     // by dacKey: the nearest entry, or -1 until needed
  std::vector<Missing> listed_;      // the first missing colours, in order of appearance
  std::vector<bool> seenMissing_;    // by 24-bit RGB, allocated at the first missing colour
  uint64_t missingPixels_ = 0;
  int missingColours_ = 0;
};

// An 8-bit colour's 18-bit DAC key: the top six bits of each channel.
inline uint32_t dacKey(image::Rgb c) {
  return static_cast<uint32_t>(c.r >> 2) << 12 | static_cast<uint32_t>(c.g >> 2) << 6 |
         static_cast<uint32_t>(c.b >> 2);
}

}  // namespace authoring
