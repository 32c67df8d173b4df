// A 16 x 16 indexed painting surface and the few brushes the tile and sprite art is made with.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>

namespace art {

// Built-in palette colours by name: ramp k (0 red ... 13 pink), step i 0..15 (7 the base
// colour, 15 the pale end), and the grey scale 0..15.
constexpr uint8_t ramp(int k, int i) {
  return static_cast<uint8_t>(32 + 16 * k + i);
}
constexpr uint8_t grey(int i) {
  return static_cast<uint8_t>(16 + i);
}
namespace hue {
constexpr int red = 0, brown = 1, orange = 2, yellow = 3, lime = 4, paleGreen = 5, green = 6,
              sea = 7, cyan = 8, blue = 9, paleBlue = 10, violet = 11, magenta = 12, pink = 13;
}
constexpr uint8_t black = 16;  // grey 0 is black too; colour 0 stays free for sprites
constexpr uint8_t white = 15;

// Deterministic pixel noise in 0..255.
inline uint32_t noise(int x, int y, int seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               static_cast<uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return (h ^ (h >> 16)) & 0xFF;
}

struct Canvas {
  static constexpr int size = 16;
  std::array<int, size * size> pixels{};  // palette index, or -1 where nothing is painted

  Canvas() { pixels.fill(-1); }
  int& at(int x, int y) { return pixels[static_cast<std::size_t>(y * size + x)]; }
  int get(int x, int y) const { return pixels[static_cast<std::size_t>(y * size + x)]; }
  void put(int x, int y, int c) {
    if (x >= 0 && y >= 0 && x < size && y < size) at(x, y) = c;
  }
  void fill(int c) { pixels.fill(c); }
  void rect(int x0, int y0, int x1, int y1, int c) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) put(x, y, c);
  }
  void frame(int x0, int y0, int x1, int y1, int c) {
    for (int x = x0; x <= x1; ++x) put(x, y0, c), put(x, y1, c);
    for (int y = y0; y <= y1; ++y) put(x0, y, c), put(x1, y, c);
  }
  // Each pixel one of `colours`, chosen by noise.
  template <std::size_t N>
  void speckle(const std::array<uint8_t, N>& colours, int seed) {
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) at(x, y) = colours[noise(x, y, seed) % N];
  }
  // A disc centred at (cx, cy), lit from the top left: `dark`, `mid`, `light` bands.
  void ball(double cx, double cy, double r, int dark, int mid, int light) {
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
        if (dx * dx + dy * dy > r * r) continue;
        const double lit = (-dx - dy) / (r * 1.41);  // -1 far side, +1 lit side
        at(x, y) = lit > 0.35 ? light : lit < -0.3 ? dark : mid;
      }
  }
  void disc(double cx, double cy, double r, int c) { ball(cx, cy, r, c, c, c); }
  // A line of `width` pixels from (x0, y0) to (x1, y1).
  void line(double x0, double y0, double x1, double y1, double width, int c) {
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const double px = x + 0.5, py = y + 0.5, vx = x1 - x0, vy = y1 - y0;
        const double len2 = vx * vx + vy * vy;
        double t = len2 > 0 ? ((px - x0) * vx + (py - y0) * vy) / len2 : 0;
        t = t < 0 ? 0 : t > 1 ? 1 : t;
        const double dx = px - (x0 + t * vx), dy = py - (y0 + t * vy);
        if (dx * dx + dy * dy <= width * width / 4) at(x, y) = c;
      }
  }
  // Draws `over` on top, leaving pixels where it has nothing.
  void stamp(const Canvas& over) {
    for (std::size_t i = 0; i < pixels.size(); ++i)
      if (over.pixels[i] >= 0) pixels[i] = over.pixels[i];
  }
  // Outlines the painted shape of `shape` in colour c where it borders unpainted pixels.
  void outline(const Canvas& shapeIn, int c) {
    const Canvas shape = shapeIn;  // a copy: the shape is often this canvas itself
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        if (shape.get(x, y) >= 0) continue;
        bool near = false;
        for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
          const int nx = x + dx, ny = y + dy;
          if (nx >= 0 && ny >= 0 && nx < size && ny < size && shape.get(nx, ny) >= 0) near = true;
        }
        if (near) at(x, y) = c;
      }
  }
};

}  // namespace art
