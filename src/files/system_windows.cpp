// Files on Windows.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
// windows.h first: shellapi.h needs its types.
#include <windows.h>

#include <shellapi.h>

#include <cerrno>
#include <cstdlib>
#include <cwchar>

#include "files/names.h"
#include "files/system.h"

namespace files {

int createNewFile(const std::filesystem::path& path, int& fd) {
  // A new file is writable by its owner and readable by the folder's users, as any other.
  fd = ::_wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                _S_IREAD | _S_IWRITE);
  return fd >= 0 ? 0 : errno;
}

int syncToDisk(std::FILE* file) {
  return ::_commit(::_fileno(file)) == 0 ? 0 : errno;
}

// The C library's rename refuses an existing target on Windows; MoveFileEx replaces it.
int renameOver(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return 0;
  switch (::GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    default:
      return EIO;
  }
}

// The C library's stat gives every file the number 0 on Windows; the volume's serial number
// and the file's index there tell files apart. A folder is opened with backup semantics.
std::optional<FileIdentity> identityOf(const std::filesystem::path& path) {
  const HANDLE h =
      ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = ::GetFileInformationByHandle(h, &info) != 0;
  ::CloseHandle(h);
  if (!known) return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber,
                      static_cast<uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow};
}

unsigned linkCount(const std::filesystem::path& path) {
  const HANDLE h =
      ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 0;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = ::GetFileInformationByHandle(h, &info) != 0;
  ::CloseHandle(h);
  return known ? info.nNumberOfLinks : 0;
}

// The attributes a player or the system gave the file. Read-only is not among them: a
// read-only file is not replaced at all (the rename over it is refused).
int keepWhatItWas(const std::filesystem::path& replaced, int /*tempFd*/,
                  const std::filesystem::path& temp) {
  const DWORD was = ::GetFileAttributesW(replaced.c_str());
  if (was == INVALID_FILE_ATTRIBUTES || (was & FILE_ATTRIBUTE_DIRECTORY)) return 0;
  const DWORD kept =
      was & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
  if (kept == 0) return 0;
  return ::SetFileAttributesW(temp.c_str(), kept | FILE_ATTRIBUTE_ARCHIVE) ? 0 : EACCES;
}

// NTFS can make a folder case-sensitive, a rare choice; every other folder there and on FAT is
// case-blind, and names are taken as such.
bool folderIsCaseBlind(const std::filesystem::path& /*folder*/) {
  return true;
}

std::string upperCase(std::string_view name) {
  std::wstring wide = utf16Of(name);
  if (wide.empty()) return {};
  std::wstring upper(wide.size(), L'\0');
  const int n =
      ::LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, wide.data(), static_cast<int>(wide.size()),
                     upper.data(), static_cast<int>(upper.size()));
  if (n <= 0) return std::string(name);
  upper.resize(static_cast<std::size_t>(n));
  return nameOf(std::filesystem::path(upper));
}

long processId() {
  return static_cast<long>(::GetCurrentProcessId());
}

bool processRunning(long pid) {
  if (pid <= 0) return false;
  const HANDLE h = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  if (!h) return ::GetLastError() == ERROR_ACCESS_DENIED;  // there, but another user's
  DWORD code = 0;
  const bool running = ::GetExitCodeProcess(h, &code) && code == STILL_ACTIVE;
  ::CloseHandle(h);
  return running;
}

std::wstring utf16Of(std::string_view text) {
  if (text.empty()) return {};
  // Without MB_ERR_INVALID_CHARS, bytes that are not UTF-8 become U+FFFD rather than an error.
  const int n =
      ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

namespace {

std::string utf8Of(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                      nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), n,
                        nullptr, nullptr);
  return text;
}

}  // namespace

std::filesystem::path pathOf(std::string_view name) {
  return std::filesystem::path(utf16Of(name));
}

std::string nameOf(const std::filesystem::path& path) {
  return utf8Of(path.native());
}

std::FILE* openFile(const std::filesystem::path& path, const char* mode) {
  return ::_wfopen(path.c_str(), utf16Of(mode).c_str());
}

std::vector<std::string> programArguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (!wide) return std::vector<std::string>(argv + 1, argv + argc);
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(utf8Of(wide[i]));
  ::LocalFree(wide);
  // The console's code page is the console's, shared with the shell that started the game:
  // it is given back at the exit.
  static UINT before = 0;
  if (before == 0 && (before = ::GetConsoleOutputCP()) != 0 && before != CP_UTF8) {
    ::SetConsoleOutputCP(CP_UTF8);
    std::atexit([] { ::SetConsoleOutputCP(before); });
  }
  return arguments;
}

std::optional<std::string> environmentValue(const char* name) {
  const wchar_t* v = ::_wgetenv(utf16Of(name).c_str());
  if (!v || !*v) return std::nullopt;
  return utf8Of(v);
}

// No signal ends a program for a failed write on Windows.
void keepFailedWritesAsErrors() {}

}  // namespace files
