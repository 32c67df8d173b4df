// End to end: ten minutes of virtual time (15000 frames) of random play, the boomerang thrown
// often: no crash, memory flat after the first second, every frame paced at 4 ticks.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "support/test_level.h"

namespace {

// Runs the game headless in `dir` and returns its exit code and peak resident memory in KiB.
std::pair<int, long> runHeadless(const std::string& dir, const std::string& args) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    execl("/bin/sh", "sh", "-c",
          (std::string("exec ") + TARNBEL_EXE + " " + args + " >/dev/null").c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, usage.ru_maxrss};
}

TEST(Soak, TenMinutesOfRandomPlay) {
  testing_support::TempDir dir;
  ASSERT_EQ(std::system(
                (std::string(TEST_LEVEL_EXE) + " " + dir.path().string() + " >/dev/null").c_str()),
            0);
  // Arrows held and let go at random, Ctrl tapped every second or so; a fixed seed.
  std::mt19937 random(20261222);
  std::ostringstream rec;
  rec << "tarnbel-input 1\n";
  const uint8_t arrows[] = {0x48, 0x50, 0x4B, 0x4D};
  uint8_t held = 0;
  for (uint32_t tick = 0; tick < 60000; tick += 20 + random() % 80) {
    if (held)
      rec << tick << " key 0xE0\n"
          << tick << " key 0x" << std::hex << (held | 0x80) << std::dec << "\n";
    held = arrows[random() % 4];
    rec << tick << " key 0xE0\n" << tick << " key 0x" << std::hex << int{held} << std::dec << "\n";
    if (random() % 2) rec << tick + 4 << " key 0x1D\n" << tick + 8 << " key 0x9D\n";
  }
  std::ofstream(dir.path() / "soak.txt") << rec.str();

  const auto [shortCode, shortPeak] =
      runHeadless(dir.path().string(), "--headless --replay soak.txt --frames 25");
  const auto [code, peak] = runHeadless(
      dir.path().string(), "--headless --replay soak.txt --frames 15000 --opl-log opl.txt");
  ASSERT_EQ(shortCode, 0);
  ASSERT_EQ(code, 0);
  // The first second holds every block the game allocates; ten minutes add nothing to them.
  EXPECT_LT(peak - shortPeak, 2048)
      << "peak " << peak << " KiB after 15000 frames, " << shortPeak << " KiB after 25";
  // 15000 frames of 4 ticks: the exit's writes carry the last tick, 60000.
  std::ifstream log(dir.path() / "opl.txt");
  std::string line, last;
  while (std::getline(log, line)) last = line;
  EXPECT_EQ(last.substr(0, last.find(' ')), "60000") << last;
}

}  // namespace
