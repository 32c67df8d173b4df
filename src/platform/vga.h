// The VGA as mode 13h uses it: BIOS mode set, the DAC ports and 64000 bytes of video memory.
#pragma once

#include <array>
#include <cstdint>

#include "core/dac.h"

namespace platform {

class Vga {
 public:
  static constexpr uint16_t dacWriteIndexPort = 0x3C8;
  static constexpr uint16_t dacReadIndexPort = 0x3C7;
  static constexpr uint16_t dacDataPort = 0x3C9;
  static constexpr uint16_t videoSegment = 0xA000;
  // Mode 13h: 320 x 200 pixels, a byte each, row after row.
  static constexpr int frameWidth = 320;
  static constexpr int frameHeight = 200;
  static constexpr int frameBytes = frameWidth * frameHeight;
  static constexpr uint8_t graphicsMode = 0x13;
  static constexpr uint8_t textMode = 0x03;
  // The DAC: 256 entries of red, green and blue, 6 bits each.
  static constexpr int dacEntries = 256;
  static constexpr int dacBytes = 3 * dacEntries;
  using Dac = std::array<uint8_t, dacBytes>;

  Vga();

  // BIOS INT 10h, AH = 00h. Mode 13h clears video memory and loads the default DAC colours.
  void setMode(uint8_t mode);
  uint8_t mode() const { return mode_; }

  void writeDacIndex(uint8_t index);
  void writeDacReadIndex(uint8_t index);
  void writeDacData(uint8_t value);
  uint8_t readDacData();

  // The whole 64 KiB window at A000h, of which mode 13h shows the first 64000 bytes.
  uint8_t* memory() { return memory_.data(); }
  const uint8_t* memory() const { return memory_.data(); }
  // The DAC as 256 entries of three 6-bit values.
  const Dac& dac() const { return dac_; }

  uint32_t modeSets() const { return modeSets_; }

  // No one looks at video memory before tick `tick` of the interval timer: a run taken at
  // full speed to a tick of a live one, whose host waits for none of the ticks before it and
  // with no output taking frames. The program may leave its frames' copies undone until
  // shortly before; what video memory holds meanwhile is never seen. 0, as at power-on:
  // every frame is seen.
  void setUnseenBefore(uint32_t tick) { unseenBefore_ = tick; }
  uint32_t unseenBefore() const { return unseenBefore_; }

 private:
  std::array<uint8_t, 65536> memory_{};
  Dac dac_{};
  uint8_t mode_ = textMode;
  uint16_t writeIndex_ = 0;  // entry * 3 + component
  uint16_t readIndex_ = 0;
  uint32_t modeSets_ = 0;
  uint32_t unseenBefore_ = 0;
};

// 6-bit DAC value to 8 bits, as hosts show it.
using core::widenDac;

}  // namespace platform
