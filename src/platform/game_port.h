// The game port at 0x201: four one-shot timers for two sticks' axes and four buttons.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

// A write to the port fires the one-shots; each axis bit then reads 1 for a number of port
// reads that grows with its stick's deflection, and 0 after that, until the next write. The
// duration is counted in reads of this port rather than in time, because the poll loop that
// measures it is the only clock the engine has for it. Bits 4 to 7 are buttons, 0 while held.
class GamePort {
 public:
  static constexpr uint16_t port = 0x201;
  // Reads of a stick at rest, and the most the one-shot can last: an axis set to `noSignal`
  // stays 1 longer than any measurement polls, as a stick that stopped answering.
  static constexpr uint16_t centreReads = 1000;
  static constexpr uint16_t fullDeflectionReads = 2000;
  static constexpr uint16_t noSignal = 0xFFFF;

  // Without a stick attached every read gives 0xFF and writes do nothing.
  void attach(bool present) { attached_ = present; }
  bool attached() const { return attached_; }

  // Stick 1 (bits 0 and 1): each axis bit stays 1 for `xReads` / `yReads` reads after the
  // next write.
  void setStick(uint16_t xReads, uint16_t yReads) {
    axisReads_[0] = xReads;
    axisReads_[1] = yReads;
  }
  // Stick 2 (bits 2 and 3), unconnected unless set: an unconnected axis always reads 1.
  void setSecondStick(uint16_t xReads, uint16_t yReads);
  // Buttons 1 and 2 (bits 4 and 5).
  void setButtons(bool button1Pressed, bool button2Pressed) {
    button1_ = button1Pressed;
    button2_ = button2Pressed;
  }

  uint8_t read();
  void write();

  uint16_t stickX() const { return axisReads_[0]; }
  uint16_t stickY() const { return axisReads_[1]; }

 private:
  bool attached_ = false;
  bool secondStick_ = false;
  std::array<uint16_t, 4> axisReads_{centreReads, centreReads, centreReads, centreReads};
  // The durations taken at the last write: a stick moved later changes the next firing, not
  // a one-shot already running or expired.
  std::array<uint16_t, 4> firedReads_{};
  bool button1_ = false;
  bool button2_ = false;
  // Reads since the last write; the one-shots start expired, as after power-on.
  uint32_t readsSinceWrite_ = UINT32_MAX;
};

}  // namespace platform
