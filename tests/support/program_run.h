// The driver's tests' fixture: the program run to its end on the headless host, in a
// temporary folder that holds what a test writes there.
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
  // Runs the program to its end on a fresh machine in `dir`; the trace and what it printed
  // are this run's alone. The machine and the program stay for the test to look at.
  int run(driver::ProgramOptions options = {}, hosts::Recording input = {},
          uint32_t heapLimit = platform::Runtime::defaultHeapLimitBytes) {
    trace.clear();
    out.str("");
    host = std::make_unique<hosts::HeadlessHost>(std::move(input));
    machine = std::make_unique<platform::Machine>(
        *host,
        platform::MachineConfig{
            .currentDirectory = dir.path(), .standardOutput = &out, .heapLimitBytes = heapLimit});
    machine->setTrace(&trace);
    program = std::make_unique<driver::Program>(*machine, std::move(options));
    return program->run();
  }

  TempDir dir;
  TestLevel level;
  std::ostringstream out;
  std::vector<std::string> trace;
  std::unique_ptr<hosts::HeadlessHost> host;
  std::unique_ptr<platform::Machine> machine;
  std::unique_ptr<driver::Program> program;
};

}  // namespace testing_support
