// Saves as text: their file's lines, the world's hash, what of the input they keep and whether
// one may be continued on the world played now.
#include "app/saves.h"

#include <algorithm>
#include <fstream>
#include <istream>
#include <iterator>
#include <ostream>
#include <sstream>

#include "core/world_key.h"
#include "driver/program.h"
#include "driver/world_file.h"

namespace app {
namespace {

// Turns a session's input into a save's text and back. Going out, saveText parses the recorded
// input, cuts it before the quit when the player ended the session, and has formatSave write it
// under the save's own lines. Coming in, saveOfWorld has parseSave check the text, then compares
// the world hash, and answers a refusal with a message and no save. dataFilesOf gathers the files
// that worldHash sums, so both directions depend on its choosing the same files in the same order.
constexpr const char* worldWord = "world ";
constexpr const char* tickWord = "tick ";

// Capital digits are refused: hashes are compared as plain strings in saveOfWorld, so one spelling
// must stand for one hash.
bool isHash(const std::string& text) {
  return text.size() == 16 && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

}  // namespace

std::string formatSave(const std::string& world, uint32_t tick, const hosts::Recording& input) {
  std::string text = std::string(saveHeader) + "\n" + worldWord + world + "\n" + tickWord +
                     std::to_string(tick) + "\n" + hosts::recordingHeader + "\n";
  if (input.joystickPresent) text += std::string(hosts::joystickPresentLine) + "\n";
  if (input.start) text += hosts::startLine(*input.start) + "\n";
  for (const platform::InputEvent& e : input.events) text += hosts::formatEvent(e) + "\n";
  return text;
}

Save parseSave(std::istream& in, const std::string& name) {
  Save save;
  std::string line;
  // Declared to return a Save, though it only throws, so that a check can end the function with
  // `return fail(...)`.
  auto fail = [&](int lineNumber, const std::string& what) -> Save {
    throw SaveError(name + ":" + std::to_string(lineNumber) + ": " + what);
  };
  // Drops the "\r" of a Windows line end, for the save's first three lines only; the recording
  // after them goes to its parser untouched.
  auto next = [&] {
    if (!std::getline(in, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
  };
  if (!next() || line != saveHeader)
    return fail(1, std::string("not a save: the first line must be \"") + saveHeader + "\"");
  // The prefix is tested first, so the line has at least the six characters that substr(6) skips;
  // an empty or short line cannot make it throw.
  if (!next() || line.rfind(worldWord, 0) != 0 || !isHash(line.substr(6)))
    return fail(2, "expected \"world HASH\", HASH 16 hex digits");
  save.world = line.substr(6);
  if (!next() || line.rfind(tickWord, 0) != 0) return fail(3, "expected \"tick N\"");
  const std::string number = line.substr(5);
  uint64_t tick = 0;
  // The length is checked before stoull runs: ten digits are at most 9999999999, which fits 64
  // bits, so the conversion cannot throw. The last test then refuses what 32 bits cannot hold,
  // such as 4294967296.
  if (number.empty() || number.size() > 10 ||
      !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
      (tick = std::stoull(number)) > UINT32_MAX)
    return fail(3, "expected \"tick N\", N a whole number of 0 to 4294967295");
  save.tick = static_cast<uint32_t>(tick);
  // The rest is a recording; its line numbers are told from the save's first line.
  std::stringstream rest;
  rest << in.rdbuf();
  try {
    save.input = hosts::parseRecording(rest, name + " (its input, from line 4)");
  } catch (const hosts::RecordingError& e) {
    // Rethrown as the save's own error, so that a caller has one type to catch for a bad save.
    throw SaveError(e.what());
  }
  // Looking at the last event is enough as long as the events stand in tick order. One at the
  // save's tick itself is allowed.
  if (!save.input.events.empty() && save.input.events.back().tick > save.tick)
    throw SaveError(name + ": an input at tick " + std::to_string(save.input.events.back().tick) +
                    ", after the save's tick " + std::to_string(save.tick));
  return save;
}

std::string worldHash(const platform::MemoryFolder& files) {
  return core::worldKey(files);
}

platform::MemoryFolder dataFilesOf(const DataFolder& folder) {
  platform::MemoryFolder files;
  const struct {
    const char* name;
    const std::filesystem::path& found;
  } dataFiles[] = {{driver::levelFileName, folder.level},
                   {driver::spriteFileName, folder.sprites},
                   {driver::worldFileName, folder.world}};
  // The table's order is part of the hash: changing it would make existing saves look as if their
  // world had changed.
  for (const auto& file : dataFiles) {
    // Takes the level's bytes already in memory, so that a file edited since the folder was looked
    // at does not give the hash of another level. Comparing pointers works because the table holds
    // this same constant.
    if (file.name == driver::levelFileName && folder.levelBytes) {
      files.push_back({.name = file.name, .bytes = *folder.levelBytes});
      continue;
    }
    std::ifstream in(file.found, std::ios::binary);
    // A file that cannot be opened is left out, not added as an empty one.
    if (!in) continue;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    if (in.bad()) continue;
    files.push_back({.name = file.name, .bytes = std::move(bytes)});
  }
  return files;
}

// Searches from the end, so an earlier press stays in the input. With a key at tick 10, another at
// 50, Escape at 50 and `lastTick` 51, the cut is at 50: only the event at 10 is kept, and the
// save's tick is 49.
KeptInput inputBeforeQuit(hosts::Recording input, uint32_t lastTick) {
  std::vector<platform::InputEvent>& events = input.events;
  const auto quit = std::find_if(events.rbegin(), events.rend(), [](const platform::InputEvent& e) {
    // Escape's make code; button 2 pressed (buttons events carry both buttons' states).
    return (e.kind == platform::InputEvent::Kind::key && e.byte == 0x01) ||
           (e.kind == platform::InputEvent::Kind::buttons && e.button2);
  });
  if (quit == events.rend()) return {.input = std::move(input), .tick = lastTick};
  const uint32_t cutTick = quit->tick;
  // Everything of the quit's tick goes: the state kept is the one the quit found.
  events.erase(std::find_if(events.begin(), events.end(),
                            [cutTick](const platform::InputEvent& e) { return e.tick >= cutTick; }),
               events.end());
  // A quit at tick 0 stays at 0, since subtracting one would wrap to 4294967295.
  return {.input = std::move(input), .tick = cutTick == 0 ? 0 : cutTick - 1};
}

// A save at tick 49 goes on live at 50. parseSave already refuses events after the save's tick;
// the maximum keeps the rule for a Save built any other way.
uint32_t liveTickOf(const Save& save) {
  uint32_t tick = save.tick + 1;
  if (!save.input.events.empty()) tick = std::max(tick, save.input.events.back().tick + 1);
  return tick;
}

std::string saveText(const std::string& world, const std::string& input, uint32_t lastTick,
                     bool endedByPlayer) {
  std::istringstream in(input);
  KeptInput kept{.input = hosts::parseRecording(in, "the session's input"), .tick = lastTick};
  // Without a quit by the player nothing is cut, even if the input holds an Escape.
  if (endedByPlayer) kept = inputBeforeQuit(std::move(kept.input), lastTick);
  return formatSave(world, kept.tick, kept.input);
}

std::optional<Save> saveOfWorld(std::istream& in, const std::string& name, const std::string& world,
                                std::ostream& err) {
  Save save;
  try {
    save = parseSave(in, name);
  } catch (const SaveError& e) {
    err << "tarnbel: " << e.what() << ": the game starts anew\n";
    return std::nullopt;
  }
  // Compared only after the whole text has parsed, so a damaged file is reported as damaged. The
  // same input on other files would not lead to the state that was saved.
  if (save.world != world) {
    err << "tarnbel: " << name
        << ": the world has changed since this save was made: the game starts anew\n";
    return std::nullopt;
  }
  return save;
}

}  // namespace app
