// DOS services on a host file system.
#include "platform/dos.h"

#include <algorithm>
#include <cctype>
#include <ostream>
#include <string>
#include <system_error>

#include "platform/machine.h"

namespace platform {

// The size test comes first because std::equal walks `b` for as many characters as `a` has. Bytes
// are compared one at a time, so "Level.dat" equals "LEVEL.DAT", while a letter stored as several
// UTF-8 bytes is not folded as a whole.
bool sameDosName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // toupper is undefined for negative values other than EOF, which a signed char above
           // 0x7F would give, hence the cast.
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}

// DOS names are case-blind; host file systems often are not.
std::filesystem::path resolveDosName(const std::filesystem::path& dir, std::string_view name) {
  std::u8string relative(name.begin(), name.end());  // UTF-8 on every system, Windows too
  std::replace(relative.begin(), relative.end(), u8'\\', u8'/');
  std::filesystem::path exact = dir / relative;
  std::error_code ec;
  // An exact spelling wins, so where two names differ only in case the one asked for is taken and
  // the folder is not scanned.
  if (std::filesystem::exists(exact, ec)) return exact;
  // Only the last component is matched case-blind; the folders before it must be spelled as the
  // host has them. "DATA\LEVEL.DAT" finds DATA/level.dat but not data/level.dat on a
  // case-sensitive host.
  const std::filesystem::path parent = exact.parent_path();
  const std::string leaf = exact.filename().string();
  // Both the constructor and increment report through `ec`, so a missing or unreadable folder ends
  // the scan instead of throwing.
  for (std::filesystem::directory_iterator it(parent, ec), end; !ec && it != end;
       it.increment(ec)) {
    if (sameDosName(it->path().filename().string(), leaf)) return it->path();
  }
  // With no match the path comes back as asked, and open() works out from it whether the folder or
  // the file is missing.
  return exact;
}

Dos::Dos(Machine& machine, std::filesystem::path currentDirectory, std::ostream* standardOutput,
         std::shared_ptr<const MemoryFolder> memoryFolder)
    : machine_(machine),
      currentDirectory_(std::move(currentDirectory)),
      standardOutput_(standardOutput),
      memoryFolder_(std::move(memoryFolder)) {}

Dos::~Dos() = default;

FarPtr Dos::getVector(uint8_t vector) const {
  return machine_.vector(vector);
}

void Dos::setVector(uint8_t vector, FarPtr handler) {
  machine_.setVector(vector, handler);
}

void Dos::printString(std::string_view text) {
  // Text without a '$' is printed whole: find gives npos, which substr takes as "to the end".
  // "Done$xyz" prints "Done".
  writeStandardOutput(text.substr(0, text.find('$')));
}

void Dos::writeStandardOutput(std::string_view text) {
  // With no stream attached the text is dropped silently.
  if (!standardOutput_) return;
  standardOutput_->write(text.data(), static_cast<std::streamsize>(text.size()));
  standardOutput_->flush();
}

// The order of the checks decides which error is reported: access code, folder, file, file type,
// then the handle limit. A missing file is thus fileNotFound even when all handles are taken.
DosResult<uint16_t> Dos::open(std::string_view name, DosAccess access) {
  const char* mode = nullptr;
  switch (access) {
    case DosAccess::read:
      mode = "rb";
      break;
    case DosAccess::write:
    case DosAccess::readWrite:
      // "r+b" neither creates nor truncates, so opening for writing keeps the contents, and a
      // missing file stays an error.
      mode = "r+b";
      break;
    default:
      return {0, DosError::invalidAccessCode};
  }
  // A memory folder replaces the disk entirely: a name it lacks is not looked up in the current
  // directory.
  if (memoryFolder_) return openMemoryFile(name, access);
  const std::filesystem::path path = resolveDosName(currentDirectory_, name);
  // A folder that may not be searched is access denied, as on DOS, not a missing file.
  std::error_code ec;
  // The error_code overload does not throw. Any failure other than denied permission leaves a
  // status that does not count as existing, and so becomes pathNotFound.
  const std::filesystem::file_status folder = std::filesystem::status(path.parent_path(), ec);
  if (ec == std::errc::permission_denied) return {0, DosError::accessDenied};
  if (!std::filesystem::exists(folder)) return {0, DosError::pathNotFound};
  const std::filesystem::file_status file = std::filesystem::status(path, ec);
  if (ec == std::errc::permission_denied) return {0, DosError::accessDenied};
  if (!std::filesystem::exists(file)) return {0, DosError::fileNotFound};
  // Only regular files: a directory cannot be read, and a FIFO or a device could block the
  // program for ever at its open.
  if (!std::filesystem::is_regular_file(file)) return {0, DosError::accessDenied};
  if (openFiles() >= maxHandles) return {0, DosError::tooManyOpenFiles};
#ifdef _WIN32
  // The wide call: the narrow one reads the name in the ANSI code page, and a folder named
  // outside it (C:\\Users\\José) would not open.
  const std::wstring wideMode(mode, mode + std::char_traits<char>::length(mode));
  File f(::_wfopen(path.c_str(), wideMode.c_str()));
#else
  File f(std::fopen(path.c_str(), mode));
#endif
  // The file existed a moment ago, so a failed open, such as a read-only file opened for writing,
  // is reported as denied access whatever the cause.
  if (!f) return {0, DosError::accessDenied};
  return takeHandle({std::move(f), nullptr, 0});
}

DosResult<uint16_t> Dos::openMemoryFile(std::string_view name, DosAccess access) {
  // The memory folder is flat: a name with either separator points to a folder that cannot exist.
  if (name.find_first_of("/\\") != std::string_view::npos) return {0, DosError::pathNotFound};
  const auto found = std::find_if(memoryFolder_->begin(), memoryFolder_->end(),
                                  [&](const MemoryFile& f) { return sameDosName(f.name, name); });
  if (found == memoryFolder_->end()) return {0, DosError::fileNotFound};
  // Memory files are read-only. This follows the lookup, so a missing name is fileNotFound for any
  // access.
  if (access != DosAccess::read) return {0, DosError::accessDenied};
  if (openFiles() >= maxHandles) return {0, DosError::tooManyOpenFiles};
  // The entry points at the folder's own bytes without copying them, so it relies on
  // `memoryFolder_` keeping them alive.
  return takeHandle({nullptr, &found->bytes, 0});
}

// Takes the lowest free slot, and the handle is firstHandle plus its index: with slots 0 to 2
// open, closing slot 1 makes the next open return firstHandle + 1. Callers check maxHandles first;
// nothing here does.
DosResult<uint16_t> Dos::takeHandle(OpenFile opened) {
  auto slot =
      std::find_if(files_.begin(), files_.end(), [](const OpenFile& f) { return !f.open(); });
  if (slot == files_.end()) {
    files_.push_back(std::move(opened));
    slot = files_.end() - 1;
  } else {
    *slot = std::move(opened);
  }
  return {static_cast<uint16_t>(firstHandle + (slot - files_.begin())), DosError::none};
}

// Null for a number below firstHandle, past the table, or whose slot has been closed; the other
// methods turn that into invalidHandle.
Dos::OpenFile* Dos::file(uint16_t handle) {
  if (handle < firstHandle || static_cast<std::size_t>(handle - firstHandle) >= files_.size())
    return nullptr;
  OpenFile& f = files_[handle - firstHandle];
  return f.open() ? &f : nullptr;
}

DosResult<uint32_t> Dos::fileSize(uint16_t handle) {
  OpenFile* open = file(handle);
  if (!open) return {0, DosError::invalidHandle};
  if (open->memory)
    return {static_cast<uint32_t>(std::min<uint64_t>(open->memory->size(), UINT32_MAX)),
            DosError::none};
  std::FILE* f = open->host.get();
  // A host file is measured by seeking to its end, so the read position is saved here and put back
  // before the result is examined.
  const long here = std::ftell(f);
  if (here < 0 || std::fseek(f, 0, SEEK_END) != 0) return {0, DosError::accessDenied};
  const long size = std::ftell(f);
  std::fseek(f, here, SEEK_SET);
  if (size < 0) return {0, DosError::accessDenied};
  // Clamped in 64 bits: where long has 32, UINT32_MAX as a long would be -1.
  return {static_cast<uint32_t>(std::min<uint64_t>(static_cast<uint64_t>(size), UINT32_MAX)),
          DosError::none};
}

// Reaching the end is not an error: a short count, or 0, comes back with DosError::none.
DosResult<uint16_t> Dos::read(uint16_t handle, uint8_t* buffer, uint16_t count) {
  OpenFile* open = file(handle);
  if (!open) return {0, DosError::invalidHandle};
  if (open->memory) {
    const std::vector<uint8_t>& bytes = *open->memory;
    // At position 90 of 100 bytes a request for 16 gets 10, and the next gets 0. The inner min
    // keeps the unsigned subtraction from wrapping.
    const std::size_t got =
        std::min<std::size_t>(count, bytes.size() - std::min(open->position, bytes.size()));
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(open->position), got, buffer);
    open->position += got;
    return {static_cast<uint16_t>(got), DosError::none};
  }
  std::FILE* f = open->host.get();
  const std::size_t got = std::fread(buffer, 1, count, f);
  // fread also returns short at end of file; only ferror tells a real failure apart.
  if (got < count && std::ferror(f)) return {0, DosError::accessDenied};
  return {static_cast<uint16_t>(got), DosError::none};
}

DosError Dos::close(uint16_t handle) {
  if (!file(handle)) return DosError::invalidHandle;
  // The slot is emptied, not erased, since erasing would shift later entries and change the
  // handles already given out.
  files_[handle - firstHandle] = OpenFile{};
  return DosError::none;
}

// Closed slots stay in `files_`, so its size would overstate the number in use.
std::size_t Dos::openFiles() const {
  return static_cast<std::size_t>(
      std::count_if(files_.begin(), files_.end(), [](const OpenFile& f) { return f.open(); }));
}

}  // namespace platform
