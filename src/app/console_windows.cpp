// The console on Windows.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "app/console.h"
#include "files/names.h"

namespace app {

bool prepareConsole() {
  // The game writes its own line ends, CR LF as DOS does: the streams pass bytes as they are.
  ::_setmode(::_fileno(stdout), _O_BINARY);
  ::_setmode(::_fileno(stderr), _O_BINARY);
  // A console that holds this process alone was made for it: nobody reads it. Redirected
  // streams are read by someone, whoever started the game.
  DWORD processes[2];
  const bool ownConsole = ::GetConsoleProcessList(processes, 2) == 1;
  const bool redirected = ::GetFileType(::GetStdHandle(STD_ERROR_HANDLE)) != FILE_TYPE_CHAR;
  if (!ownConsole || redirected) return false;
  ::FreeConsole();
  return true;
}

void showMessageBox(const std::string& text) {
  // The wide call: the text is UTF-8, and names in it show as they were given.
  ::MessageBoxW(nullptr, files::utf16Of(text).c_str(), L"Tarnbel", MB_OK | MB_ICONERROR);
}

}  // namespace app
