// Running tarnbel-assets in-process, as the tool's tests do.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "assets/commands.h"

namespace testing_support {

struct ToolRun {
  int code = -1;
  std::string out, err;
};

// The tool with `args` (the command first), its exit code and what it wrote.
inline ToolRun tool(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  ToolRun r;
  r.code = assets::runTool(args, out, err);
  r.out = out.str();
  r.err = err.str();
  return r;
}

}  // namespace testing_support
