// The OPL2 synthesiser as the program reaches it: address port 0x388, data port 0x389.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace platform {

// One write to an OPL2 register, stamped with the machine time (PIT input clocks) and the
// number of the tick in which the program made it, so that sound keeps the program's timing
// whatever the host's. Writes before the first tick carry tick 0.
struct OplWrite {
  uint64_t clocks = 0;
  uint8_t reg = 0;
  uint8_t value = 0;
  uint32_t tick = 0;

  friend bool operator==(const OplWrite&, const OplWrite&) = default;
};

// Every register's value as a run of writes left it; a register never written reads 0, as the
// chip's are at power-on.
using OplRegisters = std::array<uint8_t, 256>;

// Every register, in the order a synthesiser takes a whole state up: the channels' key-on
// registers (0xB0 to 0xB8) last, so that a note keyed on starts with its channel set up.
constexpr std::array<uint8_t, 256> oplTakeUpOrder() {
  std::array<uint8_t, 256> order{};
  std::size_t at = 0;
  for (int reg = 0; reg < 256; ++reg)
    if (reg < 0xB0 || reg > 0xB8) order[at++] = static_cast<uint8_t>(reg);
  for (int reg = 0xB0; reg <= 0xB8; ++reg) order[at++] = static_cast<uint8_t>(reg);
  return order;
}

// The chip's register interface. Only the address latch lives here: what the registers do is
// the host's synthesiser's business, which receives every data write with its register.
class Opl {
 public:
  static constexpr uint16_t addressPort = 0x388;
  static constexpr uint16_t dataPort = 0x389;
  // The status register with no timer running and no interrupt: an OPL2 reads the two low
  // bits it does not use as 1s in bits 1 and 2.
  static constexpr uint8_t idleStatus = 0x06;

  void writeAddress(uint8_t reg) { address_ = reg; }
  uint8_t readStatus() const { return idleStatus; }
  // The data port is write-only; the bus floats.
  uint8_t readData() const { return 0xFF; }
  // A data write goes to the register last selected; the selection stays.
  OplWrite writeData(uint8_t value, uint64_t clocks, uint32_t tick) const {
    return {clocks, address_, value, tick};
  }

 private:
  uint8_t address_ = 0;
};

}  // namespace platform
