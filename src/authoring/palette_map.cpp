// Colour-by-colour mapping of sheets onto a 6-bit palette, with the nearest entry for messages.
#include "authoring/palette_map.h"

#include <algorithm>
#include <cstdio>

#include "authoring/asset_files.h"
#include "graphics/builtin_palette.h"

namespace authoring {
namespace {

// Packs the full 8-bit channels, so (1, 2, 3) becomes 0x010203. Unlike dacKey it keeps apart
// colours that differ only in their low bits.
uint32_t rgb24(image::Rgb c) {
  return static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 | c.b;
}

std::string colourText(image::Rgb c) {
  char text[32];
  std::snprintf(text, sizeof text, "(%d, %d, %d) #%02X%02X%02X", c.r, c.g, c.b, c.r, c.g, c.b);
  return text;
}

}  // namespace

ColourTarget builtinTarget() {
  ColourTarget t;
  std::copy(graphics::builtinPalette.begin(), graphics::builtinPalette.end(), t.dac.begin());
  t.name = "the built-in palette";
  return t;
}

// Both tables have a slot for each of the 2^18 colours of 6 bits a channel, with -1 for no entry
// or not yet worked out. The slots are int16_t so that -1 fits beside the entries 0 to 255.
ColourMapper::ColourMapper(const ColourTarget& target)
    : target_(target),
      shown_(image::widenPalette(target.dac.data())),
      firstEntry_(std::size_t{1} << 18, -1),
      nearest_(std::size_t{1} << 18, -1) {
  // Runs downwards so that the lowest of several equal entries is written last and stays: if
  // entries 3 and 7 match, the slot ends as 3.
  for (int i = 255; i >= 0; --i)
    firstEntry_[dacKey(shown_[static_cast<std::size_t>(i)])] = static_cast<int16_t>(i);
}

// Searches all 256 entries once for each key and keeps the answer in nearest_, so repeated colours
// cost one table read.
uint8_t ColourMapper::nearestEntry(uint32_t key) {
  if (nearest_[key] >= 0) return static_cast<uint8_t>(nearest_[key]);
  // The colour as the DAC shows it: each 6-bit value widened as the hosts widen it.
  auto widen = [](uint32_t v) { return static_cast<long>((v << 2) | (v >> 4)); };
  // Widening repeats the top bits in the low ones, so 63 becomes 255 and 32 becomes 130, on the
  // same scale as shown_.
  const long r = widen(key >> 12), g = widen((key >> 6) & 63), b = widen(key & 63);
  int best = 0;
  long bestDistance = -1;
  for (int i = 0; i < 256; ++i) {
    const image::Rgb e = shown_[static_cast<std::size_t>(i)];
    const long dr = r - e.r, dg = g - e.g, db = b - e.b;
    const long d = dr * dr + dg * dg + db * db;
    // The strict comparison keeps the lowest entry on a tie.
    if (bestDistance < 0 || d < bestDistance) best = i, bestDistance = d;
  }
  nearest_[key] = static_cast<int16_t>(best);
  return static_cast<uint8_t>(best);
}

// Prefers the pixel's stored index when that entry shows the same 6-bit colour, which keeps the
// choice between duplicate entries. Otherwise it gives the first match, or -1.
int ColourMapper::lookup(const SheetPixel& pixel) const {
  const uint32_t key = dacKey(pixel.colour);
  if (pixel.storedIndex >= 0 && pixel.storedIndex < 256 &&
      dacKey(shown_[static_cast<std::size_t>(pixel.storedIndex)]) == key)
    return pixel.storedIndex;
  return firstEntry_[key];
}

uint8_t ColourMapper::map(const SheetPixel& pixel) {
  const int found = lookup(pixel);
  if (found >= 0) return static_cast<uint8_t>(found);
  const uint32_t rgb = rgb24(pixel.colour);
  ++missingPixels_;
  // The table has 2^24 flags, so it is made only when a first colour is missing.
  if (seenMissing_.empty()) seenMissing_.assign(std::size_t{1} << 24, false);
  if (!seenMissing_[rgb]) {
    seenMissing_[rgb] = true;
    ++missingColours_;
    // Starts at 0 pixels because the loop below counts this pixel too. Colours past the limit are
    // counted but not listed.
    if (listed_.size() < listedColours) listed_.push_back({rgb, pixel.x, pixel.y, 0});
  }
  for (Missing& m : listed_)
    if (m.rgb == rgb) ++m.pixels;
  // Also fills the nearest_ slot that finish() reads for its message, so it must run for every
  // missing colour.
  return nearestEntry(dacKey(pixel.colour));
}

// Call it after the last map(). It returns the counts when nothing was missing or the target
// accepts nearest entries, and otherwise throws with the listed colours.
MappingSummary ColourMapper::finish(const std::string& sheetName) const {
  MappingSummary summary;
  summary.movedPixels = missingPixels_;
  summary.movedColours = missingColours_;
  if (missingColours_ == 0 || target_.nearest) return summary;
  std::string text = sheetName + ": " + std::to_string(missingColours_) +
                     (missingColours_ == 1 ? " colour is" : " colours are") + " not in " +
                     target_.name + ":";
  for (const Missing& m : listed_) {
    const image::Rgb c{static_cast<uint8_t>(m.rgb >> 16), static_cast<uint8_t>(m.rgb >> 8),
                       static_cast<uint8_t>(m.rgb)};
    // Read straight from the table, as this method is const and can't search; map() has filled the
    // slot for each listed colour.
    const uint8_t nearest = static_cast<uint8_t>(nearest_[dacKey(c)]);
    text +=
        "\n  pixel (" + std::to_string(m.x) + ", " + std::to_string(m.y) + ") is " + colourText(c) +
        (m.pixels > 1 ? " (as are " + std::to_string(m.pixels - 1) + " more pixels)" : "") +
        "; the nearest entry is " + std::to_string(nearest) + ", " + colourText(shown_[nearest]);
  }
  if (static_cast<std::size_t>(missingColours_) > listed_.size())
    text += "\n  ... and " + std::to_string(missingColours_ - listed_.size()) + " more colours";
  text +=
      "\n  hint: repaint those pixels in the palette's colours, or pack with --nearest to give "
      "each its nearest entry";
  throw AssetError(text);
}

}  // namespace authoring
