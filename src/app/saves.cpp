// Saves as files: where they live, writing one whole, and the save a window plays on from.
#include "app/saves.h"

#include <exception>
#include <fstream>
#include <ostream>

#include "core/world_key.h"
#include "files/names.h"
#include "files/output_file.h"
#include "files/replace_file.h"

namespace app {

// Finds, reads, writes and removes the save files, leaving their text to saveText and saveOfWorld.
// A save's file name comes from where its world is, while the hash inside it comes from the
// world's contents. keepSave writes at once, and SaveWriter writes on a thread during play; both
// go through writeSave to the same path. The writer must therefore have finished before keepSave
// or forgetSave touches that file at the run's end.
std::optional<std::filesystem::path> savesFolder(const DataPlaces& places) {
  if (places.convention == DataConvention::windows) {
    if (!places.appData) return std::nullopt;
    return files::pathOf(*places.appData) / "Tarnbel" / "saves";
  }
  if (places.xdgDataHome) return files::pathOf(*places.xdgDataHome) / "tarnbel" / "saves";
  if (places.home) return files::pathOf(*places.home) / ".local" / "share" / "tarnbel" / "saves";
  return std::nullopt;
}

std::filesystem::path savePath(const std::filesystem::path& folder, const std::string& place) {
  // Hashing turns an absolute name, separators and all, into a single file name. A world moved
  // elsewhere gets another save file.
  core::Fnv1a fnv;
  fnv.mix(place);
  return folder / files::pathOf(fnv.hex() + ".save");
}

void writeSave(const std::filesystem::path& path, const std::string& text) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  // Thrown as an OutputError like a failed write, so that keepSave and SaveWriter report both the
  // same way.
  if (ec)
    throw files::OutputError(files::nameOf(path) +
                             ": cannot write: " + files::nameOf(path.parent_path()) +
                             " cannot be made: " + ec.message());
  files::OutputFile file(files::nameOf(path));
  file.write(text);
  // Comes last: if write throws, commit is not reached and the previous save stays in place.
  file.commit();
}

std::optional<Save> saveToContinue(const SaveTarget& target, std::ostream& err, bool sayNone) {
  const std::string name = files::nameOf(target.path);
  std::ifstream in(target.path, std::ios::binary);
  if (!in) {
    // `sayNone` silences only this message; a save that is damaged or of a changed world is still
    // reported.
    if (sayNone)
      err << "tarnbel: there is no save of this world (" << name << "): the game starts anew\n";
    return std::nullopt;
  }
  return saveOfWorld(in, name, target.world, err);
}

bool keepSave(const SaveTarget& target, const std::string& input, uint32_t lastTick,
              bool endedByPlayer, std::ostream& err) {
  try {
    writeSave(target.path, saveText(target.world, input, lastTick, endedByPlayer));
  } catch (const files::OutputError& e) {
    err << "tarnbel: " << e.what() << "; the previous save is kept\n";
    return false;
  }
  return true;
}

bool forgetSave(const SaveTarget& target, std::ostream& err) {
  std::error_code ec;
  std::filesystem::remove(target.path, ec);
  // Removing a file that is not there sets no error, so a missing save counts as success.
  if (!ec) return true;
  err << "tarnbel: " << files::nameOf(target.path) << ": cannot remove: " << ec.message()
      << "; the next start offers to play on from it\n";
  return false;
}

SaveWriter::~SaveWriter() {
  // A std::thread destroyed while joinable ends the program, and the running write still uses this
  // object's members.
  if (writing_.joinable()) writing_.join();
}

void SaveWriter::keep(std::string input, uint32_t ticks) {
  // Waiting here keeps writes from overlapping on one file and leaves `writing_` free to be
  // assigned, which would end the program while it is joinable. A slow write therefore holds up
  // the next call.
  if (writing_.joinable()) writing_.join();
  writing_ = std::thread([this, input = std::move(input), ticks] {
    try {
      // Saved as if the player had ended it, so that a quit already in the input is cut off.
      writeSave(target_.path, saveText(target_.world, input, ticks, true));
    } catch (const files::OutputError& e) {
      // Caught here because an exception that leaves a thread's function ends the program. Later
      // failures do not replace the first.
      if (failure_.empty()) failure_ = e.what();
    } catch (const std::exception& e) {
      // The session's own input, unreadable: a fault of ours, said as the write's.
      if (failure_.empty()) failure_ = files::nameOf(target_.path) + ": " + e.what();
    }
  });
}

void SaveWriter::forget() {
  // Without this wait, a write still under way could put the save back after its removal.
  if (writing_.joinable()) writing_.join();
  // A removal that fails here is told by forgetSave as the run ends, which tries again.
  std::error_code ec;
  std::filesystem::remove(target_.path, ec);
}

void SaveWriter::finish(std::ostream& err) {
  // The join must come before `failure_` is read, since the thread may still be setting it.
  if (writing_.joinable()) writing_.join();
  if (failure_.empty() || told_) return;
  told_ = true;
  err << "tarnbel: " << failure_ << "; the previous save is kept\n";
}

std::vector<std::string> continueQuestion(uint32_t savedTicks) {
  // Whole seconds, rounded down: 12345 ticks are 123 s, shown as "2 min 3 s", and 599 ticks are "5
  // s".
  const uint32_t seconds = savedTicks / 100;  // the interval timer's 100 Hz
  const std::string played =
      seconds >= 60 ? std::to_string(seconds / 60) + " min " + std::to_string(seconds % 60) + " s"
                    : std::to_string(seconds) + " s";
  return {"A save of this world is kept, after " + played + " of play.", "",
          "Enter: continue    N: a new game    Escape: end"};
}

}  // namespace app
