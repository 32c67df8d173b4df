// Video memory as the page's canvas takes it: 320 x 200 pixels of 32 bits, kept until it
// changes.
#pragma once

#include <array>
#include <cstdint>

#include "hosts/common/picture/shown_frame.h"
#include "platform/vga.h"

namespace hosts {

class PageFrame {
 public:
  static constexpr int width = ShownFrame::width;
  static constexpr int height = ShownFrame::height;

  // Brings the picture up to date with video memory and the DAC, widened as every host
  // widens them; outside mode 13h the picture is black. False when nothing changed since the
  // last update, so that the page need not be drawn again.
  bool update(const platform::Vga& vga);

  // The picture as the canvas's ImageData wants it: bytes red, green, blue, 255 per pixel,
  // rows from the top.
  const uint8_t* rgba() const { return reinterpret_cast<const uint8_t*>(pixels_.data()); }

 private:
  std::array<uint32_t, width * height> pixels_{};
  std::array<uint8_t, width * height> shownMemory_{};
  ShownFrame shown_;
  bool drawn_ = false;
};

}  // namespace hosts
