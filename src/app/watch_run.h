// A world played from its sources in a window that follows their saves (--watch).
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "app/explain.h"
#include "app/session.h"

namespace platform {
class Host;
}

namespace app {

// Plays `options` (a world packed from `map`, whose files are `sources`) on the live host
// `live`, watching the sources. After each save they are checked and packed again: with
// faults, each is said on `err` and the game plays on in the last good world; without, the
// machine starts again on the new world, the session's input so far is replayed at full speed
// to the tick it was at, and play goes on live, with a line on `err` saying what was reloaded,
// at which tick and in how many milliseconds. Returns the exit code of the last session. The
// outputs are those of the last session: a reload plays every frame and write again.
int playWatching(platform::Host& live, SessionOptions options, const ExitContext& context,
                 const std::filesystem::path& map, const std::vector<std::string>& sources,
                 std::ostream& out, std::ostream& err);

}  // namespace app
