// The label cache: each label captured once as drawLabel draws it, then copied with a mask.
#include "actors/label_cache.h"

#include <algorithm>
#include <climits>

namespace actors {

void LabelCache::draw(uint8_t slot, graphics::Text& renderer, int16_t x, int16_t y, uint8_t colour,
                      std::string_view text) {
  using graphics::frameBytes;
  if (slot >= entries_.size()) {
    drawLabel(renderer, x, y, colour, text);
    return;
  }
  Entry& entry = entries_[slot];
  const bool same = entry.kept && entry.colour == colour && entry.text == text;
  const uint16_t width = same ? entry.width : renderer.textWidth(text);
  const LabelPlace at = labelPlace(x, y, width);
  const int columns = (width + glyphColumns + block - 1) / block * block;
  // Where every one of drawLabel's nine drawings is whole: no pen left of column 0 or past 16
  // bits, every pixel inside the surface (which keeps the rows well under the renderer's
  // mod 256), and a rectangle no wider than a row, so that its rows do not run into each
  // other. Paper left alone, so that a drawing writes only its ink.
  const bool anywhere = renderer.textPaper == 255 && at.y >= 1 && at.x >= 1 &&
                        at.x + columns <= INT16_MAX && columns <= stride &&
                        (at.y - 1L + rows - 1) * stride + at.x - 1 + columns <= frameBytes;
  if (!anywhere) {
    drawLabelAt(renderer, at, {.text = colour}, text);
    return;
  }
  if (!same) {
    const bool grown = entry.kept && entry.colour == colour && columns <= entry.capacity &&
                       text.size() > entry.text.size() && text.starts_with(entry.text);
    if (!grown) reset(entry, columns, colour);
    const std::string_view added = text.substr(entry.text.size());
    add(entry, entry.width, added);
    entry.text.append(added);
    entry.width = width;
  }
  uint8_t* row = renderer.textSurface + (at.y - 1L) * stride + (at.x - 1);
  const uint8_t* pixels = entry.pixels.data();
  const uint8_t* keep = entry.keep.data();
  for (int r = 0; r < rows; ++r, row += stride, pixels += entry.capacity, keep += entry.capacity) {
    for (int b = 0; b < columns; b += block) {
      for (int c = b; c < b + block; ++c)
        row[c] = static_cast<uint8_t>((row[c] & keep[c]) | pixels[c]);
    }
  }
  renderer.textInk = colour;
}

void LabelCache::reset(Entry& entry, int columns, uint8_t colour) {
  // Room to grow, so that a label being revealed is rebuilt only when it outgrows this.
  entry.capacity = std::max({entry.capacity, columns, 4 * block});
  entry.pass.assign(static_cast<size_t>(rows) * entry.capacity, 0);
  entry.pixels.assign(entry.pass.size(), 0x00);
  entry.keep.assign(entry.pass.size(), 0xFF);
  entry.kept = true;
  entry.colour = colour;
  entry.text.clear();
  entry.width = 0;
}

void LabelCache::add(Entry& entry, int pen, std::string_view glyphs) {
  if (capture_.empty()) capture_.assign(graphics::frameBytes, 0);
  // At (1, 1) the rectangle of a label starts at the frame's first byte. drawLabel makes its
  // three drawings one after the other, each over all the glyphs, so what a pixel shows is the
  // highest-numbered drawing that writes it, over the glyphs taken so far and these.
  graphics::Text capture(capture_.data());
  capture.textPaper = 255;
  drawLabelAt(capture, {static_cast<int16_t>(1 + pen), 1}, {.diagonal = 1, .side = 2, .text = 3},
              glyphs);
  const int end = std::min(pen + capture.textWidth(glyphs) + glyphColumns, entry.capacity);
  const uint8_t ink = entry.colour;
  for (int r = 0; r < rows; ++r) {
    uint8_t* const captured = capture_.data() + r * stride;
    uint8_t* const passes = entry.pass.data() + r * entry.capacity;
    uint8_t* const pixels = entry.pixels.data() + r * entry.capacity;
    uint8_t* const keep = entry.keep.data() + r * entry.capacity;
    for (int c = pen; c < end; ++c) {
      const uint8_t pass = std::max(passes[c], captured[c]);
      captured[c] = 0;
      passes[c] = pass;
      pixels[c] = pass == 3   ? ink
                  : pass == 2 ? outlineSideColour
                  : pass == 1 ? outlineDiagonalColour
                              : 0;
      keep[c] = pass == 0 ? 0xFF : 0x00;
    }
  }
}

}  // namespace actors
