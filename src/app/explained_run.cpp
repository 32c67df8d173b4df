// One run with the words the player is told before and after it.
#include "app/explained_run.h"

#include <optional>
#include <utility>

namespace app {

ExitContext ExplainedRun::lookedAt(ExitContext context, const SessionOptions& options,
                                   const SayLine& say) {
  context.data = options.data;
  // A world packed from its sources has whole files, judged as they were packed.
  if (options.data.memory) return context;
  lookAtLevelFile(context);
  for (const std::string& warning : dataFileWarnings(context)) say(warning, false);
  return context;
}

ExplainedRun::ExplainedRun(platform::Host& host, SessionOptions options, ExitContext context,
                           std::ostream& out, std::ostream& err, SayLine say)
    : say_(std::move(say)),
      // The warnings come before the session opens its outputs, whose refusals follow them.
      context_(lookedAt(std::move(context), options, say_)),
      session_(host, std::move(options), out, err) {}

bool ExplainedRun::stepFrame() {
  if (session_.stepFrame()) return true;
  if (!explained_) {
    explained_ = true;
    // The program's own report is on its standard output; what it means for this run follows.
    if (const std::optional<std::string> why = explainSessionEnd(context_, session_.result()))
      say_(*why, true);
  }
  return false;
}

SessionResult runExplained(platform::Host& host, SessionOptions options, ExitContext context,
                           std::ostream& out, std::ostream& err, SayLine say) {
  ExplainedRun run(host, std::move(options), std::move(context), out, err, std::move(say));
  while (run.stepFrame()) {
  }
  return run.session().result();
}

}  // namespace app
