// The files a session writes, behind one interface: the desktop's build writes them, a build
// without the file libraries (the page) refuses them.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>

#include "app/session.h"
#include "platform/opl.h"

namespace platform {
class Vga;
}

namespace app {

class SessionFiles {
 public:
  virtual ~SessionFiles() = default;
  // Where the recording of the input goes; null when none was asked for.
  virtual std::ostream* recording() = 0;
  // A synthesiser write, in order, for every output.
  virtual void oplWrite(const platform::OplWrite& write) = 0;
  // Frame `frame` is in video memory, presented at machine time `clocks`. Main flow.
  virtual void framePresented(const platform::Vga& vga, uint64_t clocks, uint32_t frame) = 0;
  // Completes every file at machine time `endClocks`, the run having presented
  // `framesPresented` frames. Returns false when any output (there or before) was not
  // written; the reasons are on the `err` given to openSessionFiles.
  virtual bool finish(uint64_t endClocks, uint32_t framesPresented) = 0;
};

// Opens every file of `outputs`. When one cannot be opened, says why on `err`, sets `code`
// to the run's exit code for it and returns null. `err` must outlive the result.
std::unique_ptr<SessionFiles> openSessionFiles(const SessionOutputs& outputs, std::ostream& err,
                                               int& code);

}  // namespace app
