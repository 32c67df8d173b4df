// The asset tool's commands for a world's actors and music: song, pack-world, and the world
// half of unpack-level and check.
#pragma once

#include <map>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace assets {

// A command's arguments as the tool's parser splits them.
struct CommandInput {
  std::vector<std::string> positional;
  std::map<std::string, std::string> options;
  std::vector<std::string> flags;

  bool has(const std::string& flag) const;
  std::optional<std::string> option(const std::string& name) const;
};

// A command given the wrong arguments; the tool prints the message with the command's usage.
class CommandUsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// song FILE [--wav OUT] [--opl-log OUT] [--seconds S]
int songCommand(const CommandInput& in, std::ostream& out, std::ostream& err);

}  // namespace assets
