// A POSIX program always has the streams its caller gave it.
#include "app/console.h"

namespace app {

bool prepareConsole() {
  return false;
}

void showMessageBox(const std::string&) {}

}  // namespace app
