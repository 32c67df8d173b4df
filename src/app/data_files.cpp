// Finding a data folder's files as DOS finds them, and reading its level, once.
#include "app/data_files.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "driver/program.h"
#include "files/names.h"
#include "graphics/level.h"

namespace app {

DataFolder findDataFiles(const std::string& name) {
  DataFolder d;
  d.name = name;
  d.path = files::pathOf(name);
  d.level = platform::resolveDosName(d.path, driver::levelFileName);
  d.sprites = platform::resolveDosName(d.path, driver::spriteFileName);
  d.world = platform::resolveDosName(d.path, driver::worldFileName);
  std::error_code ec;
  // Only a regular file is read: a FIFO or a device would block or stream for ever.
  if (!std::filesystem::is_regular_file(d.level, ec)) return d;
  const std::uintmax_t size = std::filesystem::file_size(d.level, ec);
  std::ifstream in(d.level, std::ios::binary);
  // A failed file_size is seen only through ec, so ec is tested before size is used; on this
  // return levelBytes stays unset and levelStart empty.
  if (ec || !in) return d;
  // Past the limit only the start is read and levelBytes stays unset, so lookAtLevelFile finds no
  // fault to report for such a file.
  if (size > levelLookLimitBytes) {
    d.levelStart.resize(graphics::levelFileBytes);
    in.read(reinterpret_cast<char*>(d.levelStart.data()),
            static_cast<std::streamsize>(d.levelStart.size()));
    // A read that stops early leaves zeros past gcount; shrinking keeps only bytes that came from
    // the file.
    d.levelStart.resize(static_cast<std::size_t>(in.gcount()));
    return d;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  d.levelStart.assign(bytes.begin(),
                      bytes.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(
                                          bytes.size(), graphics::levelFileBytes)));
  // levelStart was copied before this move. After a stream error it keeps what was read, while
  // levelBytes stays unset.
  if (!in.bad()) d.levelBytes = std::move(bytes);
  return d;
}

DataFolder memoryDataFolder(const std::string& name,
                            std::shared_ptr<const platform::MemoryFolder> files) {
  DataFolder d;
  d.name = name;
  d.path = files::pathOf(name);
  // The first file of the memory folder is taken as the level; a null or empty folder leaves both
  // level fields empty.
  if (files && !files->empty()) {
    d.levelBytes = files->front().bytes;
    d.levelStart = *d.levelBytes;
    if (d.levelStart.size() > graphics::levelFileBytes)
      d.levelStart.resize(graphics::levelFileBytes);
  }
  d.memory = std::move(files);
  return d;
}

bool holdsLevelFile(const DataFolder& folder) {
  std::error_code ec;
  return std::filesystem::is_regular_file(folder.level, ec);
}

}  // namespace app
