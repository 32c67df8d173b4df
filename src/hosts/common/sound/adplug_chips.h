// The chips of the AdPlug library by the names the game knows them by.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class Copl;

namespace hosts {

// A chip emulator set up with init() called, or null for a name that is not one of AdPlug's
// emulators. It synthesises at `rateHz`, except Nuked, which always runs at the OPL2's own
// rate: `rateHz` is set to the rate made. `stereo` tells whether its update() fills pairs of
// samples (Nuked, an OPL3 with both outputs on) or single ones.
std::unique_ptr<Copl> makeAdplugChip(const std::string& name, bool& stereo, uint32_t& rateHz);

}  // namespace hosts
