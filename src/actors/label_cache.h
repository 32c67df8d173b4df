// The labels as last drawn, kept between frames so that a label that has not changed is copied
// into the frame through a mask instead of being drawn again, to the same pixels.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "actors/drawing.h"
#include "graphics/builtin_font.h"
#include "graphics/frame.h"
#include "graphics/text.h"

namespace actors {

class LabelCache {
 public:
  // Leaves the renderer's surface and its textInk exactly as drawLabel(renderer, x, y, colour,
  // text) does. `slot` is whose label it is (the actor's index, 0 to 64; any other is drawn
  // straight): each slot keeps one label, rebuilt when its text or colour changes, and grown
  // by the glyphs added when its text grows, as a label does while it is revealed, a
  // character a frame. The copy is used only where the drawing is the same anywhere in the
  // surface (no clipping, no row folded by the renderer's mod 256) and leaves paper alone;
  // everything else is drawn as it always was.
  void draw(uint8_t slot, graphics::Text& renderer, int16_t x, int16_t y, uint8_t colour,
            std::string_view text);

 private:
  // A glyph's ink lies in its seven rows and in the six columns from its pen; the outline adds
  // a pixel all round. A label's rectangle starts a column left of its place and a row above.
  static constexpr int rows = graphics::glyphRows + 2;
  static constexpr int glyphColumns = 8;  // what one glyph and its outline can reach
  static constexpr int stride = graphics::frameWidth;
  // Rectangles are copied in whole blocks of this many columns; the columns past a label's own
  // keep the frame's pixels.
  static constexpr int block = 16;

  // A kept label, as the number of the last of drawLabel's three drawings that writes each
  // pixel of its rectangle (0 none, 1 the diagonal copies, 2 the side ones, 3 the text), and
  // that as the value to copy with a mask that keeps the frame's pixel where none writes;
  // rows of `capacity` columns.
  struct Entry {
    bool kept = false;
    std::string text;
    uint8_t colour = 0;
    uint16_t width = 0;  // the text's advances
    int capacity = 0;
    std::vector<uint8_t> pass;
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> keep;
  };

  // Empties the entry for a label of `columns` columns in `colour`.
  static void reset(Entry& entry, int columns, uint8_t colour);

  // Draws `glyphs`, whose first pen is `pen` columns right of the label's place, with the
  // drawings' numbers as inks, and takes the later drawing at each pixel into the entry.
  void add(Entry& entry, int pen, std::string_view glyphs);

  std::array<Entry, 65> entries_;
  std::vector<uint8_t> capture_;  // a frame of zeros outside the glyphs being captured
};

}  // namespace actors
