// One run as the player is told of it, the same on the desktop, headless and on the page: the
// data files looked at and warned about, the session, then what its end means.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>

#include "app/explain.h"
#include "app/session.h"

namespace app {

// A line for the player, without its end: a warning before the run, or (`ending`) what the
// run's end means.
using SayLine = std::function<void(const std::string& line, bool ending)>;

class ExplainedRun {
 public:
  // Looks at the files of the session's data folder (options.data, named as `context`
  // says), says a warning for each that the game will play wrong, then makes the session, which
  // opens its outputs. The session's own arguments are as Session's.
  ExplainedRun(platform::Host& host, SessionOptions options, ExitContext context, std::ostream& out,
               std::ostream& err, SayLine say);

  // Session::stepFrame; by the time it returns false, what the end means has been said.
  bool stepFrame();
  const Session& session() const { return session_; }

 private:
  static ExitContext lookedAt(ExitContext context, const SessionOptions& options,
                              const SayLine& say);

  SayLine say_;
  ExitContext context_;
  Session session_;
  bool explained_ = false;
};

// The run played to its end in one call; returns the session's result.
SessionResult runExplained(platform::Host& host, SessionOptions options, ExitContext context,
                           std::ostream& out, std::ostream& err, SayLine say);

}  // namespace app
