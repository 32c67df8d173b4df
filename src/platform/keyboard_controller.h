// The keyboard side of the PC: data port 0x60, the acknowledge bit on port 0x61, IRQ 1.
#pragma once

#include <cstdint>
#include <deque>

namespace platform {

class KeyboardController {
 public:
  static constexpr uint16_t dataPort = 0x60;
  static constexpr uint16_t controlPort = 0x61;
  static constexpr uint8_t acknowledgeBit = 0x80;

  // A set-1 scan code byte from the keyboard. Bytes wait in order until the interface is free.
  void enqueue(uint8_t byte) { queue_.push_back(byte); }

  // Moves the next waiting byte to port 0x60 when the interface is free; true when it did,
  // which raises IRQ 1.
  bool deliverNext();

  uint8_t readData() const { return data_; }
  uint8_t readControl() const { return control_; }
  // Setting and then clearing bit 7 of port 0x61 acknowledges the byte in port 0x60.
  void writeControl(uint8_t value);

  bool busy() const { return full_; }
  std::size_t waiting() const { return queue_.size(); }

 private:
  std::deque<uint8_t> queue_;
  uint8_t data_ = 0;
  uint8_t control_ = 0;
  bool full_ = false;
};

}  // namespace platform
