// The chips of the AdPlug library by the names the game knows them by.
#pragma once

#include <memory>
#include <string>

class Copl;

namespace hosts {

// A chip emulator at the OPL2's own rate, set up with init() called, or null for a name that
// is not one of AdPlug's emulators. `stereo` tells whether its update() fills pairs of
// samples (Nuked, an OPL3 with both outputs on) or single ones.
std::unique_ptr<Copl> makeAdplugChip(const std::string& name, bool& stereo);

}  // namespace hosts
