// The asset tool's commands for a world's actors and music: song and pack-world.
#pragma once

#include <filesystem>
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

// The output `option NAME` as a usage error: an empty name, or a file with other names (hard
// links), which replacing it would part. Returns the path NAME stands for.
std::filesystem::path outputArgument(const std::string& option, const std::string& name);

// `s` read whole as an int ("12", "-3"); anything else, or a number past int's range, is a
// usage error naming `what`.
int wholeNumber(const std::string& s, const char* what);

// song FILE [--wav OUT] [--opl-log OUT] [--seconds S]
int songCommand(const CommandInput& in, std::ostream& out, std::ostream& err);

// pack-world WORLD.tmx -o WORLD.DAT [--sprites FILE] [--force]
int packWorldCommand(const CommandInput& in, std::ostream& out, std::ostream& err);

}  // namespace assets
