// A session played in a window that can start it again on the same input: to an earlier tick
// when the player steps back, and to the same tick on every save of the sources it plays
// (--watch).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "app/explain.h"
#include "app/session.h"

namespace hosts {
class LiveControls;
struct Recording;
}  // namespace hosts
namespace platform {
class Host;
}

namespace app {

// How far Backspace steps the game back: five seconds of the interval timer's 100 Hz.
inline constexpr uint32_t stepBackTicks = 500;

// A world packed from `map`, whose files are `sources`, to pack again on every save of one.
struct WatchedWorld {
  std::filesystem::path map;
  std::vector<std::string> sources;
};

// Plays `options` on the live host `live`, whose controls (null: none) are `controls`.
// When the player steps back, the machine starts again, the session's input up to
// stepBackTicks before the tick it was at is replayed at full speed, the keys then held are
// let go, and play goes on live from there; the session's input is then that replayed input
// followed by what comes after.
// With `watched`, its sources are watched. After each save they are checked and packed again:
// with faults, each is said on `err`, shown by the host over the picture until a save mends
// them, and the game plays on in the last good world; without, the machine starts again on
// the new world, the session's input so far is replayed at full speed to the tick it was at,
// and play goes on live, with a line on `err` saying what was reloaded, at which tick and in
// how many milliseconds.
// With `resume` (a save taken up), the first session replays its input at full speed to
// `resumeTick` before it goes on live.
// With `periodic`, its `keep` is called after a frame every `everyTicks` of machine time (and
// after a step back or a reload, from the tick played on from), with the session's input so
// far as a recording and the machine time it has reached: a save made as it plays. Once the
// session reaches the world's ending its `forget` is called, and nothing is kept after, unless
// a step back takes the game back before the ending.
// The outputs are those of the last session: a session started again plays every frame and
// writes again.
struct PeriodicSave {
  uint32_t everyTicks = 0;
  std::function<void(std::string input, uint32_t ticks)> keep;
  std::function<void()> forget = nullptr;
};
struct LivePlay {
  SessionResult result;  // the last session's
  std::string input;     // the last session's input, as a recording
  uint32_t ticks = 0;    // the machine time it ended at
};
LivePlay playLive(platform::Host& live, hosts::LiveControls* controls, SessionOptions options,
                  const ExitContext& context, const WatchedWorld* watched,
                  const hosts::Recording* resume, uint32_t resumeTick, std::ostream& out,
                  std::ostream& err, const PeriodicSave* periodic = nullptr);

}  // namespace app
