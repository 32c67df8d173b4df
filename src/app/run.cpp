// A run from the command line: the data folder, the host, the session on it, and what its end
// means.
#include "app/run.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>

#include "app/data_files.h"
#include "app/data_folders.h"
#include "app/explained_run.h"
#include "app/host_table.h"
#include "app/output_checks.h"
#include "app/saves.h"
#include "app/session.h"
#include "app/source_world.h"
#include "app/start_cell.h"
#include "app/watch_run.h"
#include "driver/program.h"
#include "files/names.h"
#include "files/replace_file.h"
#include "files/system.h"
#include "graphics/level.h"
#include "hosts/common/input/catch_up_host.h"
#include "hosts/common/input/live_controls.h"
#include "hosts/common/input/quit_signals.h"
#include "hosts/common/input/recording.h"
#include "hosts/common/sound/shared_samples.h"
#include "platform/host.h"

namespace app {
namespace {

// The current folder's absolute name, "" when it cannot be known or put in a string.
std::string currentFolderName() {
  try {
    return std::filesystem::current_path().string();
  } catch (const std::exception&) {
    return "";
  }
}

// Removes the temporary files that earlier runs, killed before they could clean up, left in
// the folders this run writes to, each folder once, and says so.
void removeStaleTemporaries(const CommandLine& cl, std::ostream& err) {
  std::vector<std::filesystem::path> folders;
  for (const RunFile& output : runOutputs(cl)) {
    std::filesystem::path folder;
    try {
      folder = files::linkTarget(files::pathOf(output.path)).parent_path();
    } catch (const files::OutputError&) {
      continue;  // a loop of links: its output fails with the reason when it is opened
    }
    if (folder.empty()) folder = ".";
    std::error_code ec;
    const std::filesystem::path seen = std::filesystem::weakly_canonical(folder, ec);
    if (std::find(folders.begin(), folders.end(), seen) != folders.end()) continue;
    folders.push_back(seen);
    for (const std::filesystem::path& removed : files::removeStaleTemporaries(folder))
      err << "tarnbel: removed " << files::nameOf(removed)
          << ", a temporary file of an earlier run that ended before it could finish it\n";
  }
}

// Where the save of the world played is, and the world's hash; none, said on `err`, when the
// system names no folder for a user's data.
std::optional<SaveTarget> saveTargetOf(const std::optional<SourceWorld>& world,
                                       const DataFolder& folder, std::ostream& err) {
  const std::optional<std::filesystem::path> saves =
      savesFolder(environmentDataPlaces(std::nullopt));
  if (!saves) {
    err << "tarnbel: there is no folder for saves (neither $XDG_DATA_HOME nor $HOME is set, or "
           "%APPDATA% on Windows): none is read or kept\n";
    return std::nullopt;
  }
  // The world's place: its map, or its data folder, by its absolute name where it has one.
  const std::filesystem::path given = world ? world->map : folder.path;
  std::error_code ec;
  std::filesystem::path place = std::filesystem::weakly_canonical(given, ec);
  if (ec) place = given;
  return SaveTarget{.path = savePath(*saves, files::nameOf(place)),
                    .world = worldHash(world ? *world->files : dataFilesOf(folder))};
}

}  // namespace

int run(const CommandLine& cl, std::ostream& out, std::ostream& err) {
  // Before any output exists: a Ctrl+C from here on ends the game as Escape does, so that
  // every output is completed or removed, and a file-size limit makes a write fail (and be
  // reported) instead of killing the game with its files half written.
  const hosts::QuitSignals quitSignals;
  files::keepFailedWritesAsErrors();

  std::optional<hosts::Recording> replay;
  if (!cl.replayPath.empty()) {
    try {
      replay = hosts::loadRecording(cl.replayPath);
    } catch (const hosts::RecordingError& e) {
      err << "tarnbel: " << e.what() << "\n";
      return 2;
    }
  }
  // The hero's start: --start, else the replay's; a replay started elsewhere cannot be
  // played from another cell and stay the same session.
  std::optional<hosts::StartCell> start = cl.start;
  if (replay && replay->start) {
    if (start && *start != *replay->start) {
      err << "tarnbel: --start " << start->col << "," << start->row << " is not where "
          << cl.replayPath << " starts (" << replay->start->col << "," << replay->start->row
          << ")\n";
      return 2;
    }
    start = replay->start;
  }

  std::optional<SourceWorld> world;
  DataChoice data;
  DataFolder folder;  // looked at once, here, for every check, warning and the machine
  if (!cl.worldPath.empty()) {
    std::filesystem::path map;
    try {
      map = worldMap(cl.worldPath);
    } catch (const UsageError& e) {
      err << "tarnbel: " << e.what() << "\n";
      return 2;
    }
    // What the sources are: the outputs are checked against them before anything is packed.
    int code = 0;
    world = packSourceWorld(map, err, code);
    if (!world) return code;
    folder = dataFolderOf(*world);
    data.folder = folder.name;
  } else {
    std::optional<DataFolder> holding;  // the folder the search stopped at
    data = chooseDataFolder(
        environmentDataPlaces(cl.dataDirectoryGiven ? std::optional<std::string>(cl.dataDirectory)
                                                    : std::nullopt),
        [&holding](const std::string& name) {
          DataFolder looked = findDataFiles(name);
          if (!holdsLevelFile(looked)) return false;
          holding = std::move(looked);
          return true;
        });
    folder =
        holding && holding->name == data.folder ? std::move(*holding) : findDataFiles(data.folder);
  }
  if (const std::optional<std::string> clash =
          clashingOutput(cl, folder, world ? world->sources : std::vector<std::string>{})) {
    err << "tarnbel: " << *clash << "\n";
    return 2;
  }
  removeStaleTemporaries(cl, err);
  // The window keeps a save of every session played live; headless, --save asks for one.
  const bool keep = cl.keepSave || (!cl.headless && cl.replayPath.empty() && !cl.watch);
  std::optional<SaveTarget> saveTarget;
  if (keep || cl.continueSave) saveTarget = saveTargetOf(world, folder, err);
  std::optional<Save> save;
  if (cl.continueSave && saveTarget) save = saveToContinue(*saveTarget, err);
  // The window offers this world's save at its start, when it has one it can play on from:
  // made from the start asked for, if any.
  std::optional<Save> offered;
  if (!cl.continueSave && keep && !cl.headless && saveTarget) {
    offered = saveToContinue(*saveTarget, err, false);
    // A save of a game nobody played holds nothing to play on from.
    if (offered && offered->input.events.empty()) offered.reset();
    if (offered && cl.start && cl.start != offered->input.start) {
      err << "tarnbel: the save " << files::nameOf(saveTarget->path)
          << " does not start at --start " << cl.start->col << "," << cl.start->row
          << ": a new game starts, and its save replaces it\n";
      offered.reset();
    }
    if (offered && offered->input.start && startFault(folder.levelStart, *offered->input.start))
      offered.reset();
  }
  if (save) {
    // The save's session began where it began: it goes on from there, and from no other
    // start asked for.
    const bool asked = cl.start || (replay && replay->start);
    if (asked && start != save->input.start) {
      const auto named = [](const std::optional<hosts::StartCell>& cell) {
        return cell ? std::to_string(cell->col) + "," + std::to_string(cell->row)
                    : std::string("the world's start");
      };
      err << "tarnbel: " << (cl.start ? "--start " : cl.replayPath + ": start ") << named(start)
          << " is not where the save " << files::nameOf(saveTarget->path) << " starts ("
          << named(save->input.start) << ")\n";
      return 2;
    }
    start = save->input.start;
    // A replay given with --continue is the whole session's: its input before the save's end
    // is the save's own.
    if (replay)
      std::erase_if(replay->events, [tick = liveTickOf(*save)](const platform::InputEvent& e) {
        return e.tick < tick;
      });
  }
  if (start) {
    if (const std::optional<std::string> fault = startFault(folder.levelStart, *start)) {
      // Told as it was asked for: on the command line, or in the recording's header.
      err << "tarnbel: " << (cl.start ? "--start " : cl.replayPath + ": start ") << start->col
          << "," << start->row << ": " << *fault << "\n";
      return 2;
    }
  }

  // The host outlives the session: the window closes and the sound stops only after the
  // exit handler, any error report and its explanation.
  const HostRow* hostRow = findHost(cl.headless ? "headless" : "window");
  std::unique_ptr<platform::Host> host;
  try {
    host =
        hostRow->make({.commandLine = cl, .replay = std::move(replay), .quitSignals = quitSignals});
  } catch (const HostUnavailable& e) {
    err << "tarnbel: " << e.what() << "\n";
    return 1;
  }
  // A host with controls of its own (the window) can step back and ask; --watch reloads.
  auto* controls = dynamic_cast<hosts::LiveControls*>(host.get());
  if (offered && controls) {
    // Answered before the machine starts. Quitting plays on from the save and ends at once,
    // so that the save is kept as it was and every output is still made.
    if (controls->askAtStart(continueQuestion(offered->tick)) != hosts::StartChoice::newGame) {
      save = std::move(offered);
      start = save->input.start;
    }
  }
  std::optional<hosts::CatchUpHost> catchUp;
  if (save) catchUp.emplace(*host, save->input, liveTickOf(*save));
  platform::Host& front = catchUp ? static_cast<platform::Host&>(*catchUp) : *host;
  std::ostringstream input;  // the session's input, for its save
  OutputSettings settings = outputSettings(cl);
  // The WAV takes the window's samples where its chip renders the same emulator at the
  // chip's rate: one chip for both. Not for a save taken up, whose WAV holds the replay the
  // window never plays.
  if (!save) settings.sharedOpl = dynamic_cast<hosts::SharedOplSamples*>(host.get());
  const SessionOptions options{.data = std::move(folder),
                               .heroStart = start,
                               .lastFrame = cl.lastFrame,
                               .outputs = {.requests = cl.outputs, .settings = settings},
                               .recordTo = keep && saveTarget ? &input : nullptr,
                               .framePresented = nullptr};
  // A world played from its sources has no data folder to name.
  if (const std::optional<std::string> line =
          world ? std::nullopt : chosenFolderLine(data, currentFolderName()))
    err << *line << "\n";
  const ExitContext context =
      world ? ExitContext{.dataDirectoryGiven = false, .foldersTried = {}}
            : ExitContext{.dataDirectoryGiven = cl.dataDirectoryGiven, .foldersTried = data.tried};
  SessionResult result;
  std::string played;  // the session's input
  uint32_t ticks = 0;
  if (cl.watch || controls) {
    const WatchedWorld watched{.map = world ? world->map : std::filesystem::path{},
                               .sources = world ? world->sources : std::vector<std::string>{}};
    // The window's save is made as it plays too, so that a crash loses little.
    std::optional<SaveWriter> writer;
    PeriodicSave periodic;
    if (keep && saveTarget && controls) {
      writer.emplace(*saveTarget);
      periodic = {
          .everyTicks = periodicSaveTicks,
          .keep = [&writer](std::string text, uint32_t at) { writer->keep(std::move(text), at); },
          .forget = [&writer] { writer->forget(); }};
    }
    LivePlay live = playLive(*host, controls, options, context, cl.watch ? &watched : nullptr,
                             save ? &save->input : nullptr, save ? liveTickOf(*save) : 0, out, err,
                             writer ? &periodic : nullptr);
    // The save at the end comes after every one made as it played.
    if (writer) writer->finish(err);
    result = live.result;
    played = std::move(live.input);
    ticks = live.ticks;
  } else {
    ExplainedRun explained(
        front, options, context, out, err,
        [&err](const std::string& line, bool /*ending*/) { err << line << "\n"; });
    while (explained.stepFrame()) {
    }
    result = explained.session().result();
    played = input.str();
    ticks = explained.session().ticks();
  }
  // A session that ended well is saved; one the game refused to play or ended with an error
  // would only end so again.
  if (!saveTarget || !keep || !result.programEnded || result.programCode != 0) return result.code;
  // A game that reached its world's ending is over: its save would replay straight to the
  // ending, so there is none, and the next start plays the world anew.
  if (result.worldEnded) return forgetSave(*saveTarget, err) || result.code != 0 ? result.code : 1;
  const bool byFrames = cl.lastFrame != 0 && result.framesPresented >= cl.lastFrame;
  if (!keepSave(*saveTarget, played, ticks, !byFrames, err))
    return result.code == 0 ? 1 : result.code;
  return result.code;
}

}  // namespace app
