// File names as the program holds them: UTF-8 text on every system. Windows names files in
// UTF-16; every conversion between the two is made here (system_windows.cpp) and nowhere else.
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace files {

// The path that the UTF-8 name `name` stands for. Every path made from text goes through here:
// on Windows a path built from a std::string directly is read in the C library's code page,
// which garbles every letter outside ASCII (é, Ω, 漢字), so that another file is written.
// A byte sequence that is not UTF-8 becomes U+FFFD there. Elsewhere a name is its bytes, and
// both are inline, for the page's build too, which has no files library.
#ifdef _WIN32
std::filesystem::path pathOf(std::string_view name);
#else
inline std::filesystem::path pathOf(std::string_view name) {
  return std::filesystem::path(std::string(name));
}
#endif

// A path's name as UTF-8 text, for messages and to be given to pathOf again.
#ifdef _WIN32
std::string nameOf(const std::filesystem::path& path);
#else
inline std::string nameOf(const std::filesystem::path& path) {
  return path.string();
}
#endif

// std::fopen of `path`: through the system's wide call on Windows, so that any name opens.
std::FILE* openFile(const std::filesystem::path& path, const char* mode);

// The program's arguments after its own name, as UTF-8. On Windows they are read again from
// the system's UTF-16 command line, since the narrow argv holds them in the ANSI code page,
// where a letter outside it is already lost (Ω becomes O); the console, if there is one, is
// set to show UTF-8 until the program exits, so that a message shows a name as it was given.
std::vector<std::string> programArguments(int argc, char** argv);

// The value of the environment variable `name`, as UTF-8; none when it is unset or empty.
std::optional<std::string> environmentValue(const char* name);

#ifdef _WIN32
// UTF-8 text as UTF-16, for the system's wide calls (a message box's text).
std::wstring utf16Of(std::string_view text);
#endif

}  // namespace files
