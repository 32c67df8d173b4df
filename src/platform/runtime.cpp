// The runtime: heap with a limit, the termination sequence and the fatal-error report.
#include "platform/runtime.h"

#include <algorithm>
#include <cstdio>

#include "platform/machine.h"

namespace platform {

int Runtime::run(const std::function<void()>& body) {
  runPart(body);
  return end();
}

bool Runtime::runPart(const std::function<void()>& part) {
  if (ended_) return false;
  try {
    part();
  } catch (const Termination& t) {
    ending_ = t;
    ended_ = true;
  }
  return !ended_;
}

int Runtime::end() {
  Termination end = ending_;
  ending_ = {};
  ended_ = false;
  while (!exitSlot.isNull()) {
    const FarPtr procedure = exitSlot;
    exitSlot = {};
    try {
      machine_.callFar(procedure);
    } catch (const Termination& t) {
      end = t;  // An error inside an exit procedure replaces the code; the chain goes on.
    }
  }
  if (end.fatal) {
    char report[64];
    std::snprintf(report, sizeof report, "Runtime error %u at %04X:%04X.\r\n", end.exitCode,
                  end.errorAddress.segment, end.errorAddress.offset);
    machine_.dos().writeStandardOutput(report);
  }
  last_ = end;
  return end.exitCode;
}

uint8_t* Runtime::allocate(uint32_t bytes, FarPtr site) {
  // Blocks are kept in whole paragraphs, as DOS hands out memory.
  const uint32_t rounded = (bytes + 15u) & ~15u;
  if (rounded < bytes || rounded > heapLimit_ - heapUsed_)
    core::raiseRuntimeError(RuntimeError::heapOverflow, site);
  Block block{std::make_unique<uint8_t[]>(std::max<uint32_t>(bytes, 1)), rounded};
  uint8_t* p = block.bytes.get();
  blocks_.push_back(std::move(block));
  heapUsed_ += rounded;
  return p;
}

void Runtime::release(uint8_t* block) {
  const auto it = std::find_if(blocks_.begin(), blocks_.end(),
                               [block](const Block& b) { return b.bytes.get() == block; });
  if (it == blocks_.end()) return;
  heapUsed_ -= it->size;
  blocks_.erase(it);
}

void Runtime::halt(uint16_t exitCode) {
  throw Termination{exitCode, false, {}};
}

uint16_t Runtime::random(uint16_t bound) {
  // A 32-bit linear congruential generator; the high half of seed * bound is the draw.
  randSeed_ = randSeed_ * 1664525u + 1013904223u;
  return static_cast<uint16_t>((static_cast<uint64_t>(randSeed_) * bound) >> 32);
}

}  // namespace platform
