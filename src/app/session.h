// One run of the game on a host, the same for every host: the recording chain in front of it,
// the machine and the program, and everything the run writes.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/data_files.h"
#include "app/outputs.h"
#include "core/far_ptr.h"
#include "hosts/common/input/recording.h"
#include "platform/dos.h"

namespace platform {
class Host;
class Machine;
}  // namespace platform

namespace app {

// What the run writes besides the program's own output.
struct SessionOutputs {
  // Each an output of the output table (a test's own row too), in the order they are checked
  // and opened; the recording's input is flushed at every tick.
  std::vector<OutputRequest> requests;
  OutputSettings settings;

  bool any() const { return !requests.empty(); }
};

struct SessionOptions {
  // The machine's current directory, or the data files in memory in place of it.
  DataFolder data{};
  // The hero's start in place of the world's; the recordings' headers hold it. It must be a
  // cell of the map and no wall.
  std::optional<hosts::StartCell> heroStart;
  uint32_t lastFrame = 0;  // 0: no limit
  SessionOutputs outputs;
  // The input as a recording into a stream the caller keeps and may read while the run goes
  // on (the page's download); null for none. Apart from a --record output.
  std::ostream* recordTo = nullptr;
  // Told of every frame the program presents, after the session's own outputs have had it.
  std::function<void(uint32_t frame)> framePresented;
  // The host looks at no frame before this tick (a catch-up's live tick), nor does
  // framePresented: the program may leave the picture's copies undone until shortly before
  // it. Kept only when no output takes frames (a clip, a screenshot). 0: every frame is seen.
  uint32_t unseenBefore = 0;
};

struct SessionResult {
  // The program's exit code (0, a DOS or a runtime error number), 70 when the machine itself
  // stopped or a fault of ours escaped, or 1 when the program ended well but an output was
  // not written.
  int code = 0;
  // The program returned its exit code: neither the machine stopped nor an output refused
  // to open. Only then do `fatal` and `errorAddress` say how it ended.
  bool programEnded = false;
  int programCode = 0;  // what the program returned, before a failed output made it 1
  bool fatal = false;   // through a runtime error, reported by the program itself
  core::FarPtr errorAddress{};
  // Why the program refused the data folder's WORLD.DAT, when it ended for that.
  std::optional<std::string> worldFault;
  // The world's ending has run (a version 2 world's end action): set from the frame it ran in,
  // while its closing text is still shown, so that a game that reached it is known to be over.
  bool worldEnded = false;
  uint32_t framesPresented = 0;
};

// One run on `host`, played a frame at a time by whoever owns the loop: the program's standard
// output goes to `out`, the reasons of every failed output and of a stopped machine to `err`.
// The machine halts only inside stepFrame, through the host's waitForTick: a host that owns
// its loop returns from there at once and calls stepFrame when the next frame is due; a
// host with virtual time (or a catch-up in front of a live one) runs it as fast as the CPU
// allows. Every output is finished (or removed) by the time the run is over; the host is left
// open, so the caller explains the end while a window is still shown and closes it afterwards.
// `host`, `out` and `err` must outlive the session.
class Session {
 public:
  // Opens every output; when one cannot be opened, says why on `err` and the session is over
  // before anything ran (result().code tells the exit code).
  Session(platform::Host& host, SessionOptions options, std::ostream& out, std::ostream& err);
  // A session given up before its end (the page left, say) ends as a machine switched off:
  // the program runs no further, and its outputs are finished with what was made so far.
  ~Session();
  // A session moved from may only be destroyed. No assignment: the session it would replace
  // would have to end first.
  Session(Session&&) noexcept;
  Session& operator=(Session&&) = delete;

  // Plays the next frame, the program's start-up before the first: draw, present, the
  // joystick, the actors' thinking and the wait for the frame's ticks, then the test for the
  // loop's end. Returns false once the run is over (the program ended, the machine stopped or
  // a fault of ours escaped): the host has been told, every output is finished and result()
  // is final. Calls after that do nothing and return false.
  bool stepFrame();
  bool over() const;
  // Complete once the run is over; until then framesPresented counts the frames so far.
  const SessionResult& result() const;
  // Machine time so far, in ticks of the interval timer.
  uint32_t ticks() const;
  // The machine, for a host that shows its video memory between steps; null when an output
  // could not be opened and nothing ran.
  const platform::Machine* machine() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// A session played to its end in one call: the blocking loop over stepFrame.
SessionResult runSession(platform::Host& host, const SessionOptions& options, std::ostream& out,
                         std::ostream& err);

}  // namespace app
