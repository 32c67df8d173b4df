// Saves: the session's input so far, with the world it was made on and the tick it ends at.
// The text and its checks (save_text.cpp) are the page's too; the files are the desktop's.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/data_files.h"
#include "app/data_folders.h"
#include "hosts/common/input/recording.h"
#include "platform/dos.h"

namespace app {

// The machine is deterministic, so the input is the whole state: a save replayed at full speed
// to its tick leaves the machine as it was when the save was made. The file is text: the line
// "tarnbel-save 1", "world HASH" (worldHash of the files it was made on), "tick N", then the
// recording as --record writes it, its events all before tick N + 1.
inline constexpr const char* saveHeader = "tarnbel-save 1";

struct Save {
  std::string world;  // worldHash of the files it was made on
  uint32_t tick = 0;  // the machine's last tick in the save
  hosts::Recording input;
};

class SaveError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The save's text. Every event of `input` must be at `tick` or before.
std::string formatSave(const std::string& world, uint32_t tick, const hosts::Recording& input);
// Reads a save; anything else (another file, a torn one, an event after its tick) throws
// SaveError naming `name`.
Save parseSave(std::istream& in, const std::string& name);

// A hash of a world's files as the machine reads them (FNV-1a over each file's DOS name, size
// and bytes, in the order given), as 16 hex digits: two worlds share it only when their files
// are the same. The same sum keys an exported page's storage.
std::string worldHash(const platform::MemoryFolder& files);
// EDITOR.DAT, SPRITELIB.DAT and WORLD.DAT of `folder` where it found them, those that are
// there and can be read (the level as it was read then, when it was).
platform::MemoryFolder dataFilesOf(const DataFolder& folder);

// The folder of the user's saves: $XDG_DATA_HOME/tarnbel/saves (~/.local/share/tarnbel/saves
// when unset), on Windows %APPDATA%\Tarnbel\saves; none when neither is known.
std::optional<std::filesystem::path> savesFolder(const DataPlaces& places);
// The save file of a world in `folder`, named by where the world is (`place`, the absolute name
// of its data folder or of its map), so that a world changed in its place finds its old save
// and is told that it changed.
std::filesystem::path savePath(const std::filesystem::path& folder, const std::string& place);

// The input a save keeps of a session the player ended: everything before the last press of
// Escape or of stick button 2, which end the game, so that continuing does not end it again;
// the whole input when neither was pressed. `lastTick` is the session's last tick; the result's
// tick is the tick before the cut, or `lastTick` without one.
struct KeptInput {
  hosts::Recording input;
  uint32_t tick = 0;
};
KeptInput inputBeforeQuit(hosts::Recording input, uint32_t lastTick);

// Writes the save's `text` to `path` through an output file, creating its folder: the previous save
// stays whole until the new one is complete. Throws files::OutputError "PATH: cannot write:
// REASON".
void writeSave(const std::filesystem::path& path, const std::string& text);

// The tick from which a continued session goes on live: after the save's tick and after every
// input it holds.
uint32_t liveTickOf(const Save& save);

// The save's text of a session whose input (a recording's text) ends at `lastTick`: when the
// player ended it, what came before the quit (inputBeforeQuit), else all of it.
std::string saveText(const std::string& world, const std::string& input, uint32_t lastTick,
                     bool endedByPlayer);

// The save read from `in` (its name `name`) when it was made on `world`; none, said on `err`
// with why the game starts anew, when it cannot be read or is no save, or when its world is
// another.
std::optional<Save> saveOfWorld(std::istream& in, const std::string& name, const std::string& world,
                                std::ostream& err);

// Where a world's save is and the world it must have been made on.
struct SaveTarget {
  std::filesystem::path path;
  std::string world;  // worldHash of the world played now
};

// The save that --continue plays on from, or none, said on `err` with why the game starts anew:
// there is none (said only with `sayNone`), it cannot be read or is no save, or it was made on
// other files than `target`'s.
std::optional<Save> saveToContinue(const SaveTarget& target, std::ostream& err,
                                   bool sayNone = true);

// Writes the save of a session whose input (a recording's text) ends at `lastTick`: when the
// player ended it, what came before the quit (inputBeforeQuit), when its frame limit did, all of
// it. Says why on `err` and returns false when it cannot be written; the previous save is kept.
bool keepSave(const SaveTarget& target, const std::string& input, uint32_t lastTick,
              bool endedByPlayer, std::ostream& err);

// Removes the save of a world whose game reached its ending, which would only replay
// straight to the ending again, so that the next start plays it anew. No save there is no
// fault. Says why on `err` and returns false when it cannot be removed.
bool forgetSave(const SaveTarget& target, std::ostream& err);

// How often the window saves as it plays: every five seconds of the interval timer's 100 Hz.
inline constexpr uint32_t periodicSaveTicks = 500;

// Writes a window's saves as it plays, on a thread of its own, so that no frame waits for the
// disk: one write at a time, each waited for before the next begins (they are seconds apart).
// A write that fails keeps the previous save; the first failure is said by finish.
class SaveWriter {
 public:
  explicit SaveWriter(SaveTarget target) : target_(std::move(target)) {}
  ~SaveWriter();
  SaveWriter(const SaveWriter&) = delete;
  SaveWriter& operator=(const SaveWriter&) = delete;

  // Starts writing the save of `input` (a recording's text) at machine time `ticks`, what came
  // before a quit, after the write under way has ended.
  void keep(std::string input, uint32_t ticks);
  // Waits for the write under way, then removes the save: the game has reached its ending.
  // Says nothing of a removal that fails: the run's end calls forgetSave, which does.
  void forget();
  // Waits for the write under way, and says on `err` the first that failed, once.
  void finish(std::ostream& err);

 private:
  SaveTarget target_;
  std::thread writing_;
  std::string failure_;  // written by the thread, read after it is joined
  bool told_ = false;
};

// The lines the window shows when it offers `save`, made `savedTicks` into its session.
std::vector<std::string> continueQuestion(uint32_t savedTicks);

}  // namespace app
