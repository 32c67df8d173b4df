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

// The folders made, removed at the process's exit.
struct Removers {
  std::vector<std::filesystem::path> dirs;
  ~Removers() {
    // With an error code remove_all does not throw, and an exception leaving a destructor would
    // end the program; a folder that fails is passed over.
    std::error_code ignored;
    for (const std::filesystem::path& dir : dirs) std::filesystem::remove_all(dir, ignored);
  }
};

}  // namespace

std::string worldFolder(const std::string& name, const std::string& demoDataFolder,
                        const driver::WorldFile& world) {
  namespace fs = std::filesystem;
  // One folder per process, so that benches running side by side never share the files.
  const fs::path dir =
      fs::temp_directory_path() / ("tarnbel-bench-" + name + "-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  static Removers removers;
  // Listed before the copies below, so the folder is still on the list if one of them throws.
  removers.dirs.push_back(dir);
  // A folder of the same name may be left from a killed process whose id came round again; without
  // overwriting, copy_file would throw.
  for (const char* file : {driver::levelFileName, driver::spriteFileName})
    fs::copy_file(fs::path(demoDataFolder) / file, dir / file,
                  fs::copy_options::overwrite_existing);
  const std::vector<uint8_t> bytes = driver::encodeWorldFile(world);
  std::ofstream(dir / driver::worldFileName, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return dir.string();
}

const std::string& crowdFolder(const std::string& demoDataFolder) {
  // Built on the first call only: a later call returns the same folder, whatever demoDataFolder it
  // passes.
  static const std::string folder = [&demoDataFolder] {
    driver::WorldFile w = driver::builtinWorld();
    // A copy, because pop_back destroys the element back() refers to.
    const driver::WorldActor boomerang = w.actors.back();
    w.actors.pop_back();
    // The + 1 keeps a place for the boomerang, which goes back in last. With i = 14 the copy is of
    // actors[1], at x = 16 + 3 * 16 = 64 and y = 16 + 1 * 24 = 40, and it loses its script since
    // 14 % 3 is 2.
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
    return worldFolder("crowd", demoDataFolder, w);
  }();
  return folder;
}

const std::string& eventsFolder(const std::string& demoDataFolder) {
  static const std::string folder = [&demoDataFolder] {
    driver::WorldFile w = driver::builtinWorld();
    w.version = driver::worldLogicVersion;
    for (int i = 0; i < 64; ++i) {
      w.logic.flags.push_back({"flag" + std::to_string(i), static_cast<uint8_t>(i % 2)});
      w.logic.counters.push_back({"counter" + std::to_string(i), 0});
    }
    using driver::ActionKind;
    using driver::ConditionOp;
    using driver::TriggerKind;
    // Operators stand before their operands: flag 2 is not 1, counter 3 is below 200 and counter 4
    // is at least 0. The flag and both counters start at 0, so this holds until the actions have
    // raised counter 3 to 200.
    const driver::Condition three = {
        {.op = ConditionOp::both},
        {.op = ConditionOp::negate},
        {.op = ConditionOp::equal, .variable = 2, .value = 1},
        {.op = ConditionOp::both},
        {.op = ConditionOp::less, .counter = true, .variable = 3, .value = 200},
        {.op = ConditionOp::atLeast, .counter = true, .variable = 4, .value = 0}};
    const std::vector<driver::Action> actions = {
        {.kind = ActionKind::addCounter, .variable = 3, .amount = 1},
        {.kind = ActionKind::setFlag, .variable = 5},
        {.kind = ActionKind::say, .actor = 1, .amount = 10, .lines = {"Here", "and on"}}};
    // Two triggers for each of two actors give 4 events, with no condition; the 96 below bring
    // them to 100.
    for (const uint8_t actor : {2, 3}) {
      w.logic.events.push_back(
          {.trigger = {.kind = TriggerKind::touch, .actor = actor}, .actions = actions});
      w.logic.events.push_back(
          {.trigger = {.kind = TriggerKind::hit, .actor = actor}, .actions = actions});
    }
    for (int16_t i = 0; i < 96; ++i) {
      // Columns 13 to 24 and rows 1 to 8, each cell once: i = 14 gives column 15, row 2.
      const auto col = static_cast<int16_t>(13 + i % 12), row = static_cast<int16_t>(1 + i / 12);
      w.logic.events.push_back({.trigger = {.kind = TriggerKind::enterCells,
                                            .col0 = col,
                                            .row0 = row,
                                            .col1 = col,
                                            .row1 = row},
                                .condition = three,
                                .actions = actions});
    }
    return worldFolder("events", demoDataFolder, w);
  }();
  return folder;
}

}  // namespace bench
