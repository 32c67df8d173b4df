// The frame layout every picture of the program shares: 320 x 200 bytes, one palette index a
// pixel, and the room view inside it. Plain numbers: no device behind them.
#pragma once

#include <array>
#include <cstdint>

namespace graphics {

constexpr int frameWidth = 320;
constexpr int frameHeight = 200;
constexpr int frameBytes = frameWidth * frameHeight;  // pixel (x, y) is byte 320y + x
// roomView: 13 x 11 cells of 16 x 16 pixels with its top-left pixel at frame (5, 8).
constexpr int roomViewX = 5;
constexpr int roomViewY = 8;
constexpr int roomViewWidth = 208;
constexpr int roomViewHeight = 176;
constexpr int roomViewOrigin = roomViewY * frameWidth + roomViewX;  // byte 2565 of a frame

// A palette as the program keeps and loads it: 256 colours of red, green and blue, 6 bits
// each, the DAC's order.
constexpr int paletteBytes = 768;
using Palette = std::array<uint8_t, paletteBytes>;

}  // namespace graphics
