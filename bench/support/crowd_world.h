// The benches' worlds: the most actors a world may have, all in the hero's start room, and
// the demo's with a hundred events.
#pragma once

#include <string>

namespace bench {

// A data folder (under the system's temporary directory, made once per process and removed
// at its exit)
// holding the demo's EDITOR.DAT and SPRITELIB.DAT from `demoDataFolder` and a WORLD.DAT of 64
// actors: the hero, 62 copies of the demo's scripted character and wall follower in the hero's
// room, a third of them wandering with no script, each with a label of its own, and the
// boomerang.
const std::string& crowdFolder(const std::string& demoDataFolder);

// The same for the demo's world as a version 2 file with 64 flags, 64 counters and 100
// events: a touch and a hit on each character and 96 single cells of the start room, each
// behind a condition of three tests, their lines and counters running whenever a walk sets
// them off.
const std::string& eventsFolder(const std::string& demoDataFolder);

}  // namespace bench
