// Whole-file reading and writing with errors that name the file.
#include "lib/asset_files.h"

#include <fstream>
#include <iterator>

namespace assets {

// Reads and writes files in one piece, turning each stream failure into an AssetError that starts
// with the path. The size is taken by seeking to the end and compared with the limit before the
// buffer is allocated, so an oversized file costs no memory. Text goes through the byte writer, in
// binary mode, so line ends stay as given.
std::vector<uint8_t> readFileBytes(const std::filesystem::path& path, std::size_t limitBytes) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) throw AssetError(path.string() + ": is a directory");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw AssetError(path.string() + ": cannot open the file");
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0) throw AssetError(path.string() + ": cannot read the file");
  if (static_cast<std::size_t>(size) > limitBytes)
    throw AssetError(path.string() + ": file too large (" + std::to_string(size) + " bytes)");
  in.seekg(0, std::ios::beg);
  std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
  // An empty file skips the read and gives an empty vector.
  if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size))
    throw AssetError(path.string() + ": read failed");
  return bytes;
}

void writeFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw AssetError(path.string() + ": cannot create the file");
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // Closed before the test because buffered bytes may fail only when flushed, as on a full disk.
  out.close();
  if (!out) throw AssetError(path.string() + ": write failed");
}

void writeTextFile(const std::filesystem::path& path, const std::string& text) {
  writeFileBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace assets
