// A build without the file libraries: a session writes no files, and asking for one is
// refused before anything runs.
#include <ostream>

#include "app/session_files.h"

namespace app {
namespace {

class NoFiles : public SessionFiles {
 public:
  std::ostream* recording() override { return nullptr; }
  void oplWrite(const platform::OplWrite& /*write*/) override {}
  void framePresented(const platform::Vga& /*vga*/, uint64_t /*clocks*/,
                      uint32_t /*frame*/) override {}
  bool finish(uint64_t /*endClocks*/, uint32_t /*framesPresented*/) override { return true; }
};

}  // namespace

std::unique_ptr<SessionFiles> openSessionFiles(const SessionOutputs& outputs, std::ostream& err,
                                               int& code) {
  if (outputs.any()) {
    err << "tarnbel: this build writes no files\n";
    code = 2;
    return nullptr;
  }
  return std::make_unique<NoFiles>();
}

}  // namespace app
