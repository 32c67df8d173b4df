// The program's runtime: heap blocks, the termination-hook slot, fatal errors, random numbers.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/far_ptr.h"
#include "core/runtime_error.h"

namespace platform {

using core::FarPtr;
using core::RuntimeError;
using core::Termination;

class Machine;

class Runtime {
 public:
  static constexpr uint32_t defaultHeapLimitBytes = 400 * 1024;

  explicit Runtime(Machine& machine, uint32_t heapLimitBytes = defaultHeapLimitBytes)
      : machine_(machine), heapLimit_(heapLimitBytes) {}

  // Runs `body` as the main program, then the termination sequence: every procedure in
  // exitSlot (each taking itself out first), the fatal-error report if the end was an
  // error, and the exit code, which it returns. Nothing is left running afterwards.
  int run(const std::function<void()>& body);

  // The same in parts, for a caller that owns the loop: each runPart runs one part of the
  // main program and returns false once the program has ended (halt, or a runtime error, in
  // this part or an earlier one); a part after the end is not run. end() then runs the
  // termination sequence and returns the exit code, as run does after its body. Errors of the
  // machine (anything but a Termination) pass through both.
  bool runPart(const std::function<void()>& part);
  int end();

  // A block of `bytes` bytes, zeroed, owned by the runtime until released. Exhaustion is the
  // fatal error 203, reported at `site`.
  uint8_t* allocate(uint32_t bytes, FarPtr site);
  void release(uint8_t* block);
  uint32_t heapUsed() const { return heapUsed_; }
  std::size_t blockCount() const { return blocks_.size(); }
  void setHeapLimit(uint32_t bytes) { heapLimit_ = bytes; }

  // The termination-hook slot: a procedure address, or null.
  FarPtr exitSlot;

  // Ends the program normally with `exitCode`.
  [[noreturn]] void halt(uint16_t exitCode = 0);

  // How the last run ended: its exit code, and for a fatal error the code address reported.
  const Termination& lastTermination() const { return last_; }

  // A uniform draw in 0 .. bound - 1 (0 when bound is 0). The generator is never seeded, so
  // every run draws the same sequence.
  uint16_t random(uint16_t bound);

 private:
  struct Block {
    std::unique_ptr<uint8_t[]> bytes;
    uint32_t size = 0;
  };

  Machine& machine_;
  uint32_t heapLimit_;
  uint32_t heapUsed_ = 0;
  std::vector<Block> blocks_;
  uint32_t randSeed_ = 0;
  Termination ending_;  // how the main program ended, once it has
  bool ended_ = false;
  Termination last_;
};

}  // namespace platform
