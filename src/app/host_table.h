// The hosts a run from the command line can be played on, one row each, chosen by name.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>

#include "app/command_line.h"
#include "hosts/common/input/recording.h"

namespace hosts {
class QuitSignals;
}
namespace platform {
class Host;
}

namespace app {

// What a host is made from: the command line, the recording that replaces live input, and the
// quit signals (SIGINT, SIGTERM), which must outlive the host.
struct HostRequest {
  const CommandLine& commandLine;
  std::optional<hosts::Recording> replay;
  const hosts::QuitSignals& quitSignals;
};

// A host that cannot be made here (no display, say), with what to tell the player.
class HostUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct HostRow {
  const char* name;
  // Makes the host, which the session then plays on; throws HostUnavailable when it cannot.
  std::unique_ptr<platform::Host> (*make)(HostRequest request);
  // Whether a host of this kind, closing, left a device to the process's end (a stalled sound
  // device, a lost display), so that the process must end without flushing what it does not
  // own; null for a host that never does.
  bool (*devicesLeftOpen)();
};

// Every host of this build, in the order --help would name them.
std::span<const HostRow> hostTable();
// The row named `name`; null when there is none.
const HostRow* findHost(std::string_view name);
// Whether a host closed in this process left a device open (see HostRow::devicesLeftOpen).
bool devicesLeftOpen();

}  // namespace app
