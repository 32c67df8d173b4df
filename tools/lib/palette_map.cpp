// Colour-by-colour mapping of sheets onto a 6-bit palette, with the nearest entry for messages.
#include "lib/palette_map.h"

#include <algorithm>
#include <cstdio>

#include "graphics/builtin_palette.h"
#include "lib/asset_files.h"

namespace assets {
namespace {

// Puts red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, so (1, 2, 3) gives 0x010203.
// finish() shifts by the same amounts to get the colour back.
uint32_t rgb24(image::Rgb c) {
  return static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 | c.b;
}

std::string colourText(image::Rgb c) {
  // Seven characters of "#RRGGBB" and the terminating null fill these 8 bytes exactly.
  char hex[8];
  std::snprintf(hex, sizeof hex, "#%02X%02X%02X", c.r, c.g, c.b);
  return std::string("(") + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " +
         std::to_string(c.b) + ") " + hex;
}

}  // namespace

ColourTarget builtinTarget() {
  ColourTarget t;
  std::copy(graphics::builtinPalette.begin(), graphics::builtinPalette.end(), t.dac.begin());
  t.name = "the built-in palette";
  return t;
}

ColourMapper::ColourMapper(const ColourTarget& target)
    : target_(target),
      shown_(image::widenPalette(target.dac.data())),
      firstEntry_(std::size_t{1} << 18, -1) {
  // Slots left at -1 mark colours the palette lacks. Counting down lets the lowest index overwrite
  // the others when entries share a colour: with 0 and 16 alike, 16 is stored first and 0 replaces
  // it.
  for (int i = 255; i >= 0; --i)
    firstEntry_[dacKey(shown_[static_cast<std::size_t>(i)])] = static_cast<int16_t>(i);
}

// Compares squared distances, which rank entries as true distances would. The -1 start makes entry
// 0 the first candidate, and the strict comparison keeps the lowest index on a tie.
uint8_t ColourMapper::nearestEntry(image::Rgb c) const {
  int best = 0;
  long bestDistance = -1;
  for (int i = 0; i < 256; ++i) {
    const image::Rgb e = shown_[static_cast<std::size_t>(i)];
    const long dr = long{c.r} - e.r, dg = long{c.g} - e.g, db = long{c.b} - e.b;
    const long d = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || d < bestDistance) best = i, bestDistance = d;
  }
  return static_cast<uint8_t>(best);
}

int ColourMapper::lookup(const SheetPixel& pixel) const {
  const uint32_t key = dacKey(pixel.colour);
  // A pixel's own index wins if that entry has its colour, so duplicates in the palette stay
  // distinct: with 5 and 9 alike, a pixel stored as 9 stays 9, where the table would give 5. An
  // index outside 0 to 255 falls through to the table.
  if (pixel.storedIndex >= 0 && pixel.storedIndex < 256 &&
      dacKey(shown_[static_cast<std::size_t>(pixel.storedIndex)]) == key)
    return pixel.storedIndex;
  return firstEntry_[key];
}

uint8_t ColourMapper::map(const SheetPixel& pixel) {
  const int found = lookup(pixel);
  if (found >= 0) return static_cast<uint8_t>(found);
  const uint32_t rgb = rgb24(pixel.colour);
  // The candidate position, missing_.size(), is used only if the colour is new, so each missing
  // colour has one record. It keeps the first pixel's place and its nearest entry, which later
  // pixels reuse without another search.
  auto [it, fresh] = missingAt_.try_emplace(rgb, missing_.size());
  if (fresh) missing_.push_back({rgb, pixel.x, pixel.y, 0, nearestEntry(pixel.colour)});
  Missing& m = missing_[it->second];
  ++m.pixels;
  return m.nearest;
}

// Call this after the last map(), since the totals cover only the pixels mapped so far. Missing
// colours throw unless the target allows nearest entries.
MappingSummary ColourMapper::finish(const std::string& sheetName) const {
  MappingSummary summary;
  for (const Missing& m : missing_) summary.movedPixels += m.pixels;
  summary.movedColours = static_cast<int>(missing_.size());
  if (missing_.empty() || target_.nearest) return summary;
  constexpr std::size_t listed = 8;
  std::string text = sheetName + ": " + std::to_string(missing_.size()) +
                     (missing_.size() == 1 ? " colour is" : " colours are") + " not in " +
                     target_.name + ":";
  for (std::size_t i = 0; i < missing_.size() && i < listed; ++i) {
    const Missing& m = missing_[i];
    const image::Rgb c{static_cast<uint8_t>(m.rgb >> 16), static_cast<uint8_t>(m.rgb >> 8),
                       static_cast<uint8_t>(m.rgb)};
    text += "\n  pixel (" + std::to_string(m.x) + ", " + std::to_string(m.y) + ") is " +
            colourText(c) +
            (m.pixels > 1 ? " (as are " + std::to_string(m.pixels - 1) + " more pixels)" : "") +
            "; the nearest entry is " + std::to_string(m.nearest) + ", " +
            colourText(shown_[m.nearest]);
  }
  if (missing_.size() > listed)
    text += "\n  ... and " + std::to_string(missing_.size() - listed) + " more colours";
  text +=
      "\n  hint: repaint those pixels in the palette's colours, or pack with --nearest to give "
      "each its nearest entry";
  throw AssetError(text);
}

}  // namespace assets
