// One run of the game on a host: the recording chain, the machine, the program and the files.
#include "app/session.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <ostream>
#include <utility>

#include "app/session_files.h"
#include "driver/program.h"
#include "files/names.h"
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

struct Session::State {
  State(platform::Host& host, SessionOptions options, std::ostream& out, std::ostream& err)
      : host(host), options(std::move(options)), out(out), err(err) {}

  void finish();

  platform::Host& host;
  const SessionOptions options;
  std::ostream& out;
  std::ostream& err;
  SessionResult result;
  std::unique_ptr<SessionFiles> files;
  // The chain the machine sees: each recording, then the files' feed and the tap rule, then
  // the host; the recordings hold the input as it reached the machine.
  std::optional<FileFeedHost> fed;
  std::optional<hosts::RecordingHost> toFile, toStream;
  std::optional<platform::Machine> machine;
  std::optional<driver::Program> program;  // made at the first step
  bool over = false;
};

void Session::State::finish() {
  over = true;
  if (!files) return;  // an output that could not be opened: nothing ran
  // The tune stops with the game, not when the window closes after the files are finished.
  host.programEnded();
  const bool written = files->finish(machine->nowClocks(), result.framesPresented);
  out.flush();
  if (!out) err << "tarnbel: standard output could not be written\n";
  if (result.code == 0 && !written) result.code = 1;
}

Session::Session(platform::Host& host, SessionOptions options, std::ostream& out, std::ostream& err)
    : state_(std::make_unique<State>(host, std::move(options), out, err)) {
  State& s = *state_;
  s.files = openSessionFiles(s.options.outputs, err, s.result.code);
  if (!s.files) {
    s.over = true;
    return;
  }
  platform::Host* front = &s.fed.emplace(host, *s.files);
  if (std::ostream* record = s.files->recording())
    front = &s.toFile.emplace(*front, *record, s.options.heroStart);
  if (s.options.recordTo)
    front = &s.toStream.emplace(*front, *s.options.recordTo, s.options.heroStart);
  s.machine.emplace(*front, platform::MachineConfig{.currentDirectory = s.options.data.path,
                                                    .standardOutput = &out,
                                                    .memoryFolder = s.options.data.memory});
  const auto takesFrames = [](const OutputRequest& request) {
    return request.row->kind == OutputKind::clip || request.row->kind == OutputKind::picture;
  };
  if (std::none_of(s.options.outputs.requests.begin(), s.options.outputs.requests.end(),
                   takesFrames))
    s.machine->vga().setUnseenBefore(s.options.unseenBefore);
}

Session::~Session() {
  if (!state_ || state_->over) return;
  try {
    state_->finish();
  } catch (const std::exception& e) {
    state_->err << "tarnbel: internal error: " << e.what() << "\n";
  }
}

Session::Session(Session&&) noexcept = default;

bool Session::stepFrame() {
  State& s = *state_;
  if (s.over) return false;
  platform::Machine& machine = *s.machine;
  platform::Runtime& runtime = machine.runtime();
  bool going = true;
  try {
    if (!s.program) {
      driver::ProgramOptions programOptions;
      programOptions.lastFrame = s.options.lastFrame;
      programOptions.framePresented = [&s](uint32_t frame) {
        s.result.framesPresented = frame;
        s.fed->framePresented();  // the tap rule: a frame whose keys the game is about to see
        s.files->framePresented(s.machine->vga(), s.machine->nowClocks(), frame);
        if (s.options.framePresented) s.options.framePresented(frame);
      };
      driver::Program& program = s.program.emplace(machine, std::move(programOptions));
      if (s.options.heroStart)
        program.heroStart = driver::MapCell{static_cast<int16_t>(s.options.heroStart->col),
                                            static_cast<int16_t>(s.options.heroStart->row)};
      // The program's entry up to its frame loop, as Program::run begins.
      going = runtime.runPart([&program] {
        program.engineInit();
        program.startUp();
      });
    }
    // One turn of Program::frameLoop, its wait for the frame's ticks taken here.
    driver::Program& program = *s.program;
    if (going)
      going = runtime.runPart([&] {
        program.frameStep();
        while (!program.frameTicksPassed()) machine.halt();
        if (!program.endFrame()) runtime.halt(0);
      });
    if (program.events && program.events->ending) s.result.worldEnded = true;
    if (!going) {
      s.result.code = runtime.end();
      s.result.programCode = s.result.code;
      const platform::Termination& end = runtime.lastTermination();
      s.result.programEnded = true;
      s.result.fatal = end.fatal;
      s.result.errorAddress = end.errorAddress;
      s.result.worldFault = program.worldFault;
    }
  } catch (const platform::MachineError& e) {
    // Outside the range of the program's own exit codes, which are DOS and runtime errors.
    s.err << "tarnbel: " << e.what() << "\n";
    s.result.code = 70;
    going = false;
  } catch (const std::exception& e) {
    // Anything else that escapes is a fault of ours; the outputs are still finished.
    s.err << "tarnbel: internal error: " << e.what() << "\n";
    s.result.code = 70;
    going = false;
  }
  if (!going) s.finish();
  return going;
}

bool Session::over() const {
  return state_->over;
}

const SessionResult& Session::result() const {
  return state_->result;
}

uint32_t Session::ticks() const {
  return state_->machine ? state_->machine->ticks() : 0;
}

const platform::Machine* Session::machine() const {
  return state_->machine ? &*state_->machine : nullptr;
}

SessionResult runSession(platform::Host& host, const SessionOptions& options, std::ostream& out,
                         std::ostream& err) {
  Session session(host, options, out, err);
  while (session.stepFrame()) {
  }
  return session.result();
}

}  // namespace app
