// Errors and whole-file I/O shared by the asset tool's commands.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "image/png.h"

namespace authoring {

// A problem with an input or output file; the message names the file and what is wrong.
class AssetError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws AssetError naming `path` unless it is a regular file (or a link to one): a directory,
// a FIFO or a device is refused before it is opened, so that nothing blocks waiting for a
// writer or streams for ever.
void requireRegularFile(const std::filesystem::path& path);

// Reads the whole file. Throws AssetError naming `path` when it cannot be read, is not a regular
// file or is larger than `limitBytes` (data files here are small; the limit keeps a wrong
// argument from eating memory).
std::vector<uint8_t> readFileBytes(const std::filesystem::path& path,
                                   std::size_t limitBytes = 64u << 20);

// Writes a file through a temporary file in the same folder: `write` is given the temporary's
// path and fills it (throwing on failure), and only then is it renamed over `path`, so `path`
// is either the old file, untouched, or the whole new one. An existing `path` that is not a
// regular file (a device, a FIFO, a directory) is refused rather than replaced; a symbolic
// link is followed, and the file it names replaced. Throws
// AssetError naming `path`; the temporary is removed on every failure.
void writeFileAtomically(const std::filesystem::path& path,
                         const std::function<void(const std::filesystem::path& temp)>& write);

// Writes `bytes` as the whole file, replacing it atomically as above.
void writeFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
void writeTextFile(const std::filesystem::path& path, const std::string& text);
// Writes `picture` as an indexed PNG, replacing the file atomically as above.
void writePngFile(const std::filesystem::path& path, const image::IndexedImage& picture);

// Throws AssetError when `output` names the same file as one of `inputs` (by identity where
// both exist, else by their absolute paths), so that a slip on the command line does not
// destroy a source.
void refuseOverwritingInputs(const std::filesystem::path& output,
                             const std::vector<std::filesystem::path>& inputs);

}  // namespace authoring
