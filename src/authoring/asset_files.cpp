// Whole-file reading and atomic writing with errors that name the file.
#include "authoring/asset_files.h"

#include "files/names.h"
#include "files/output_clash.h"
#include "files/replace_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace authoring {

namespace fs = std::filesystem;

// Throws unless the path leads to a regular file. The status call follows symbolic links, so a
// link to a regular file passes, and it reports failure through `ec` instead of throwing, which
// keeps every refusal here an AssetError.
void requireRegularFile(const fs::path& path) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (ec || !fs::exists(status)) {
    // A missing file can also set `ec`, so that code is kept out of this branch and gets the
    // plainer "no such file" message below; other failures, such as a denied folder, give the
    // system's reason.
    if (ec && ec != std::errc::no_such_file_or_directory)
      throw AssetError(path.string() + ": cannot open the file (" + ec.message() + ")");
    throw AssetError(path.string() + ": cannot open the file (no such file)");
  }
  if (fs::is_directory(status)) throw AssetError(path.string() + ": is a directory, not a file");
  if (!fs::is_regular_file(status))
    throw AssetError(path.string() + ": is not a regular file (" +
                     (fs::is_fifo(status)             ? "a FIFO"
                      : fs::is_character_file(status) ? "a character device"
                      : fs::is_block_file(status)     ? "a block device"
                      : fs::is_socket(status)         ? "a socket"
                                                      : "a special file") +
                     "); give a file");
}

std::vector<uint8_t> readFileBytes(const fs::path& path, std::size_t limitBytes) {
  // Must come before the open: opening a FIFO for reading can block until something writes to it.
  requireRegularFile(path);
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw AssetError(path.string() + ": cannot open the file (" + std::strerror(errno) + ")");
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  // tellg gives -1 on failure. This has to be tested before the cast below, which would turn -1
  // into a huge size and report the file as too large.
  if (size < 0) throw AssetError(path.string() + ": cannot read the file");
  // The limit is inclusive: with a limit of 100, a file of 100 bytes is read and one of 101 is
  // refused, before any buffer is allocated.
  if (static_cast<std::size_t>(size) > limitBytes)
    throw AssetError(path.string() + ": file too large (" + std::to_string(size) + " bytes)");
  in.seekg(0, std::ios::beg);
  std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
  // An empty file skips the read and gives an empty vector. A file that yields fewer bytes than
  // were measured fails the read, so no partly filled buffer is returned.
  if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size))
    throw AssetError(path.string() + ": read failed");
  return bytes;
}

void writeFileAtomically(const fs::path& named,
                         const std::function<void(const fs::path& temp)>& write) {
  // Said plainly: the temporary's failed create would only say that no file could be made.
  const fs::path folder = named.parent_path().empty() ? fs::path(".") : named.parent_path();
  std::error_code ec;
  if (!fs::exists(folder, ec))
    throw AssetError(named.string() + ": cannot create the file: the folder " + folder.string() +
                     " does not exist (create it first, or write the file elsewhere)");
  if (!fs::is_directory(folder, ec))
    throw AssetError(named.string() + ": cannot create the file: " + folder.string() +
                     " is not a folder");
  try {
    files::replaceFile(named, write);
  } catch (const files::OutputError& e) {
    throw AssetError(e.what());
  }
}

void writeFileBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  writeFileAtomically(path, [&](const fs::path& temp) {
    std::FILE* file = files::openFile(temp, "wb");
    if (!file)
      throw AssetError(std::string("cannot create the file (") + std::strerror(errno) + ")");
    // Cleared so that a failure which sets no errno falls back to EIO below, not to a stale code
    // from an earlier call.
    errno = 0;
    const bool written =
        (bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size()) &&
        std::fflush(file) == 0;
    // Saved before fclose, which may change errno. The file is closed on both paths, but a close
    // error is reported only when the write itself succeeded; otherwise the first error is the one
    // told.
    const int error = written ? 0 : (errno ? errno : EIO);
    if (std::fclose(file) != 0 && written)
      throw AssetError(std::string("write failed (") + std::strerror(errno) + ")");
    if (!written) throw AssetError(std::string("write failed (") + std::strerror(error) + ")");
  });
}

void writeTextFile(const fs::path& path, const std::string& text) {
  writeFileBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

void writePngFile(const fs::path& path, const image::IndexedImage& picture) {
  writeFileAtomically(path, [&](const fs::path& temp) {
    try {
      image::writePng(files::nameOf(temp), picture);
    } catch (const image::PngError& e) {
      throw AssetError(e.what());
    }
  });
}

void refuseOverwritingInputs(const fs::path& output, const std::vector<fs::path>& inputs) {
  std::vector<files::ClashInput> known;
  known.reserve(inputs.size());
  for (const fs::path& input : inputs)
    known.push_back({.path = input, .dosFolder = {}, .dosName = {}});
  // One output is passed, so the front entry is its result. `known` keeps the order of `inputs`,
  // so the index in `faults.input` picks the clashing path from either list.
  const files::OutputFaults faults = files::checkOutputs({output}, known).front();
  if (faults.input)
    throw AssetError(output.string() + ": is also an input (" + inputs[*faults.input].string() +
                     "); write the output to another file");
}

}  // namespace authoring
