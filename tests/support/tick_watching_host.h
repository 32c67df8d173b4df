// The headless host, looking at video memory at every tick it waits for: the frame the live
// host would show at each tick, to compare runs by.
#pragma once

#include <cstdint>
#include <map>

#include "hosts/headless/headless_host.h"
#include "platform/machine.h"
#include "support/frame_hash.h"

namespace testing_support {

class TickWatchingHost : public hosts::HeadlessHost {
 public:
  using HeadlessHost::HeadlessHost;
  void waitForTick(const platform::Machine& machine, uint64_t dueClocks) override {
    shown[machine.ticks()] = frameHash(machine.vga());
    HeadlessHost::waitForTick(machine, dueClocks);
  }
  std::map<uint32_t, uint64_t> shown;  // by tick
};

}  // namespace testing_support
