// The built-in palette: sixteen standard colours, a grey scale and fourteen colour ramps.
#include "graphics/builtin_palette.h"

namespace graphics {
namespace {

struct Colour {
  int r, g, b;
};

// Each ramp climbs from black to its base colour B in eight entries, then from B towards its
// pale end colour T in eight more. Every division below is exact for these values.
constexpr Colour rampBase[14] = {
    {56, 0, 0},   {40, 24, 8}, {56, 40, 16}, {56, 56, 0},  {40, 56, 16}, {24, 56, 24}, {0, 56, 0},
    {16, 56, 40}, {0, 56, 56}, {0, 0, 56},   {24, 24, 56}, {40, 16, 56}, {56, 0, 56},  {56, 16, 40},
};
constexpr Colour rampEnd[14] = {
    {56, 48, 48}, {40, 24, 24}, {56, 48, 48}, {56, 56, 48}, {48, 56, 48},
    {48, 56, 48}, {48, 56, 48}, {48, 56, 48}, {48, 56, 56}, {48, 48, 56},
    {48, 48, 56}, {48, 48, 56}, {56, 48, 56}, {56, 48, 48},
};

constexpr Palette makePalette() {
  Palette p{};
  constexpr Colour standard[16] = {
      {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
      {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
      {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
  };
  constexpr int greys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
  auto set = [&p](int entry, int r, int g, int b) {
    p[3 * entry] = static_cast<uint8_t>(r);
    p[3 * entry + 1] = static_cast<uint8_t>(g);
    p[3 * entry + 2] = static_cast<uint8_t>(b);
  };
  for (int i = 0; i < 16; ++i) set(i, standard[i].r, standard[i].g, standard[i].b);
  for (int i = 0; i < 16; ++i) set(16 + i, greys[i], greys[i], greys[i]);
  for (int k = 0; k < 14; ++k) {
    const Colour b = rampBase[k];
    const Colour t = rampEnd[k];
    for (int i = 0; i < 8; ++i) {
      set(32 + 16 * k + i, b.r * (i + 1) / 8, b.g * (i + 1) / 8, b.b * (i + 1) / 8);
    }
    for (int j = 0; j < 8; ++j) {
      set(40 + 16 * k + j, b.r + (t.r - b.r) * (j + 1) / 8, b.g + (t.g - b.g) * (j + 1) / 8,
          b.b + (t.b - b.b) * (j + 1) / 8);
    }
  }
  return p;
}

}  // namespace

const Palette builtinPalette = makePalette();

}  // namespace graphics
