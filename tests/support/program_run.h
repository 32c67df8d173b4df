// The driver's tests' fixture: the program run to its end on the headless host, in a
// temporary folder that holds what a test writes there, never for longer than a bound.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "driver/program.h"
#include "hosts/headless/headless_host.h"
#include "platform/machine.h"
#include "support/test_level.h"

namespace testing_support {

class ProgramRun : public ::testing::Test {
 protected:
  // A run given no last frame, which ought to end by itself (a refused file, a fatal error, an
  // Escape in its input), is stopped after this many frames and fails the test: the headless
  // host never runs out of time, so a fault that keeps the program going would otherwise hang
  // the test while its trace grows. Two minutes of play, a few milliseconds here.
  static constexpr uint32_t defaultFrameBound = 3000;

  // Runs the program to its end on a fresh machine in `dir`; the trace and what it printed
  // are this run's alone. The machine and the program stay for the test to look at.
  int run(driver::ProgramOptions options = {}, hosts::Recording input = {},
          uint32_t heapLimit = platform::Runtime::defaultHeapLimitBytes) {
    trace.clear();
    out.str("");
    const bool bounded = options.lastFrame == 0;
    if (bounded) options.lastFrame = defaultFrameBound;
    framesPresented = 0;
    options.framePresented = [this, told = std::move(options.framePresented)](uint32_t frame) {
      framesPresented = frame;
      if (told) told(frame);
    };
    host = std::make_unique<hosts::HeadlessHost>(std::move(input));
    machine = std::make_unique<platform::Machine>(
        *host,
        platform::MachineConfig{
            .currentDirectory = dir.path(), .standardOutput = &out, .heapLimitBytes = heapLimit});
    machine->setTrace(&trace);
    program = std::make_unique<driver::Program>(*machine, std::move(options));
    const int code = program->run();
    if (bounded && framesPresented >= defaultFrameBound) {
      ADD_FAILURE() << "the program did not end by itself: stopped after " << defaultFrameBound
                    << " frames";
    }
    return code;
  }

  TempDir dir;
  TestLevel level;
  std::ostringstream out;
  std::vector<std::string> trace;
  std::unique_ptr<hosts::HeadlessHost> host;
  std::unique_ptr<platform::Machine> machine;
  std::unique_ptr<driver::Program> program;
  uint32_t framesPresented = 0;  // by the last run
};

}  // namespace testing_support
