// Errors and whole-file I/O shared by the asset tool's commands.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace assets {

// A problem with an input or output file; the message names the file and what is wrong.
class AssetError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads the whole file. Throws AssetError naming `path` when it cannot be read or is larger
// than `limitBytes` (data files here are small; the limit keeps a wrong argument from eating
// memory).
std::vector<uint8_t> readFileBytes(const std::filesystem::path& path,
                                   std::size_t limitBytes = 64u << 20);

// Writes `bytes` as the whole file, replacing it. Throws AssetError naming `path` on failure.
void writeFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

void writeTextFile(const std::filesystem::path& path, const std::string& text);

}  // namespace assets
