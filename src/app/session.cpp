// One run of the game on a host: the recording chain, the machine, the program and the files.
#include "app/session.h"

#include <exception>
#include <memory>
#include <optional>
#include <ostream>

#include "app/session_files.h"
#include "driver/program.h"
#include "hosts/common/input/recording_host.h"
#include "hosts/common/input/tap_hold.h"
#include "platform/host.h"
#include "platform/machine.h"

namespace app {
namespace {

// In front of the host: its input through the rule that no tap is lost, the same for every
// host; every synthesiser write on to the host, then to the files.
class FileFeedHost : public platform::Host {
 public:
  FileFeedHost(platform::Host& inner, SessionFiles& files) : inner_(inner), files_(files) {}

  void waitForTick(const platform::Machine& machine, uint64_t dueClocks) override {
    inner_.waitForTick(machine, dueClocks);
  }
  void collectInput(uint32_t tick, std::vector<platform::InputEvent>& events) override {
    const std::size_t first = events.size();
    inner_.collectInput(tick, events);
    taps_.pass(events, first);
  }
  bool joystickAttached() const override { return inner_.joystickAttached(); }
  void oplWrite(const platform::OplWrite& write) override {
    inner_.oplWrite(write);
    files_.oplWrite(write);
  }
  void programEnded() override { inner_.programEnded(); }
  void framePresented() { taps_.framePresented(); }

 private:
  platform::Host& inner_;
  SessionFiles& files_;
  hosts::TapHold taps_;
};

}  // namespace

SessionResult runSession(platform::Host& host, const SessionOptions& options, std::ostream& out,
                         std::ostream& err) {
  SessionResult result;
  const std::unique_ptr<SessionFiles> files = openSessionFiles(options.outputs, err, result.code);
  if (!files) return result;

  // The chain the machine sees: each recording, then the files' feed and the tap rule, then
  // the host; the recordings hold the input as it reached the machine.
  FileFeedHost fed(host, *files);
  platform::Host* front = &fed;
  std::optional<hosts::RecordingHost> toFile, toStream;
  if (std::ostream* record = files->recording()) front = &toFile.emplace(*front, *record);
  if (options.recordTo) front = &toStream.emplace(*front, *options.recordTo);
  platform::Machine machine(*front,
                            {.currentDirectory = options.dataFolder, .standardOutput = &out});

  driver::ProgramOptions programOptions;
  programOptions.lastFrame = options.lastFrame;
  programOptions.framePresented = [&](uint32_t frame) {
    result.framesPresented = frame;
    fed.framePresented();  // the tap rule: a frame whose keys the game is about to look at
    files->framePresented(machine.vga(), machine.nowClocks(), frame);
    if (options.framePresented) options.framePresented(frame);
  };
  try {
    driver::Program program(machine, programOptions);
    result.code = program.run();
    result.programCode = result.code;
    const platform::Termination& end = machine.runtime().lastTermination();
    result.programEnded = true;
    result.fatal = end.fatal;
    result.errorAddress = end.errorAddress;
    result.worldFault = program.worldFault;
  } catch (const platform::MachineError& e) {
    // Outside the range of the program's own exit codes, which are DOS and runtime errors.
    err << "tarnbel: " << e.what() << "\n";
    result.code = 70;
  } catch (const std::exception& e) {
    // Anything else that escapes is a fault of ours; the outputs are still finished.
    err << "tarnbel: internal error: " << e.what() << "\n";
    result.code = 70;
  }
  // The tune stops with the game, not when the window closes after the files are finished.
  host.programEnded();
  const bool written = files->finish(machine.nowClocks(), result.framesPresented);
  out.flush();
  if (!out) err << "tarnbel: standard output could not be written\n";
  if (result.code == 0 && !written) result.code = 1;
  return result;
}

}  // namespace app
