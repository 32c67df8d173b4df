// The table of keys held down, by PC set-1 scan code, and the scan codes the game reads. A plain
// value: the keyboard service writes it, the actors read a copy of it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/fatal_sites.h"
#include "core/runtime_error.h"

namespace input {

namespace scan {
constexpr uint8_t escape = 0x01;
constexpr uint8_t ctrl = 0x1D;
constexpr uint8_t up = 0x48;
constexpr uint8_t left = 0x4B;
constexpr uint8_t right = 0x4D;
constexpr uint8_t down = 0x50;
}  // namespace scan

// 128 entries for scan codes 1 to 128: 0x80 while the key is down, 0 while it is up.
class KeyTable {
 public:
  static constexpr uint8_t down = 0x80;

  // Entry `scanCode`, 1 to 128; any other number is the fatal range error.
  uint8_t& operator[](uint8_t scanCode) { return entries_[index(scanCode)]; }
  uint8_t operator[](uint8_t scanCode) const { return entries_[index(scanCode)]; }
  bool isDown(uint8_t scanCode) const { return (*this)[scanCode] != 0; }
  void clear() { entries_.fill(0); }

 private:
  static std::size_t index(uint8_t scanCode) {
    if (scanCode < 1 || scanCode > 128) {
      core::raiseRuntimeError(core::RuntimeError::rangeCheck, core::fatalSite::keyTableIndex);
    }
    return scanCode - 1u;
  }
  std::array<uint8_t, 128> entries_{};
};

}  // namespace input
