// Running the real executables from end-to-end tests.
#include "e2e/process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace e2e {

std::string playingLine(const std::string& folder, const std::string& here) {
  std::error_code ec;
  // Taking the error code keeps a path that cannot be resolved, such as the default empty `here`,
  // from throwing; the line then shows `here` as given.
  const std::filesystem::path real = std::filesystem::canonical(here, ec);
  const std::string named =
      folder.empty() ? "the current folder (" + (ec ? here : real.string()) + ")" : folder;
  return "tarnbel: playing the world in " + named +
         ", the first data folder that holds EDITOR.DAT (--data DIR plays another)\n";
}

Result runCommand(const std::string& command) {
  Result r;
  // In `cd d && prog` the added redirection binds to prog alone, the last command of the list.
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return r;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) r.output.append(buffer, n);
  const int status = pclose(pipe);
  // The pipe was read to its end before pclose, so a long output cannot block the command; exit 2
  // gives 2, a shell killed by a signal -1.
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

bool onPath(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

pid_t startCommand(const std::string& command) {
  const pid_t pid = fork();
  if (pid == 0) {
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    // Only a failed execl gets here; _exit ends the child without running the test program's exit
    // handlers or flushing its copied buffers.
    _exit(127);
  }
  return pid;
}

int waitForExit(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace e2e
