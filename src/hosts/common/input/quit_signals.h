// SIGINT and SIGTERM (and on Windows a console's Ctrl+Break) as a request to end the game the way
// Escape does.
#pragma once

#include <memory>

namespace hosts {

// While one exists, SIGINT and SIGTERM only raise a flag, which a host's KeyFeed turns into an
// Escape press at the next tick, so that the game ends its own way (exit handler, farewell line,
// exit code 0) and a recording of the run ends the same way on replay. Destroying it gives
// the signals back as they were. One at a time.
class QuitSignals {
 public:
  QuitSignals();
  ~QuitSignals();
  QuitSignals(const QuitSignals&) = delete;
  QuitSignals& operator=(const QuitSignals&) = delete;

  bool raised() const;

 private:
  struct Previous;  // the handlers given back, as the system keeps them
  std::unique_ptr<Previous> previous_;
};

}  // namespace hosts
