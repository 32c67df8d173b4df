// The benches' crowded world.
#include "support/crowd_world.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include <unistd.h>

#include "driver/program.h"
#include "driver/world_file.h"

namespace bench {
namespace {

struct Remover {
  std::filesystem::path dir;
  ~Remover() {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
};

}  // namespace

const std::string& crowdFolder(const std::string& demoDataFolder) {
  static const std::string folder = [&demoDataFolder] {
    namespace fs = std::filesystem;
    // One folder per process, so that benches running side by side never share the files.
    const fs::path dir =
        fs::temp_directory_path() / ("tarnbel-bench-crowd-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    static const Remover remover{dir};
    for (const char* name : {driver::levelFileName, driver::spriteFileName})
      fs::copy_file(fs::path(demoDataFolder) / name, dir / name,
                    fs::copy_options::overwrite_existing);
    driver::WorldFile w = driver::builtinWorld();
    const driver::WorldActor boomerang = w.actors.back();
    w.actors.pop_back();
    for (int i = 0; w.actors.size() + 1 < driver::maxWorldActors; ++i) {
      driver::WorldActor a = w.actors[1 + i % 2];
      a.roomCol = 13;
      a.roomRow = 0;
      a.x = static_cast<int16_t>(16 + (i % 11) * 16);
      a.y = static_cast<int16_t>(16 + (i / 11) * 24);
      a.speech = "Actor " + std::to_string(i);
      if (i % 3 == 2) a.script.clear();
      w.actors.push_back(a);
    }
    w.actors.push_back(boomerang);
    const std::vector<uint8_t> bytes = driver::encodeWorldFile(w);
    std::ofstream(dir / driver::worldFileName, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return dir.string();
  }();
  return folder;
}

}  // namespace bench
