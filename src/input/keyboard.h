// The keyboard service: the handler that keeps the table of keys held down.
#pragma once

#include <cstdint>

#include "core/far_ptr.h"
#include "input/key_table.h"

namespace platform {
class Machine;
}  // namespace platform

namespace input {

class Keyboard {
 public:
  explicit Keyboard(platform::Machine& machine) : machine_(machine) {}

  KeyTable keyTable;
  core::FarPtr oldKeyboardVector;

  // The handler of vector 9: one byte from the controller into one keyTable entry.
  void keyboardHandler();

 private:
  platform::Machine& machine_;
};

}  // namespace input
