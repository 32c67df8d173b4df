// Parsing the game's options.
#include "app/command_line.h"

#include <charconv>
#include <string_view>
#include <utility>

#include "app/data_folders.h"
#include "app/output_table.h"
#include "graphics/level.h"
#include "hosts/common/sound/opl_renderer.h"

namespace app {
namespace {

// Reads the whole text as an unsigned decimal. from_chars skips no spaces and takes no sign here,
// a number too large for 32 bits comes back as an error, and the end test refuses leftovers, so
// 12x fails although 12 was read. Zero is refused because a lastFrame of 0 means that no end was
// given.
uint32_t parseFrame(const std::string& option, const std::string& text) {
  uint32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value == 0) {
    throw UsageError(option + " needs a frame number of 1 or more, not \"" + text + "\"");
  }
  return value;
}

// A scale from the command line is at least 1, which lets outputSettings take a value of 0 or less
// as not given.
int parseScale(const std::string& text) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < 1 || value > 16) {
    throw UsageError("--scale needs a whole number from 1 to 16, not \"" + text + "\"");
  }
  return value;
}

int parseVolume(const std::string& text) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The value is signed, so -5 parses as a number and it is the range test that refuses it.
  if (ec != std::errc() || end != text.data() + text.size() || value < 0 || value > 100) {
    throw UsageError("--volume needs a percentage from 0 to 100, not \"" + text + "\"");
  }
  return value;
}

hosts::StartCell parseStart(const std::string& text) {
  const std::optional<hosts::StartCell> cell = hosts::parseStartCell(text);
  // The missing cell is tested first, since the bounds read through the optional. The bounds are
  // exclusive: 259,219 is the last cell accepted and 260,0 is refused. Whether the cell is a wall
  // is not looked at here.
  if (!cell || cell->col >= graphics::mapColumns || cell->row >= graphics::mapRows)
    throw UsageError("--start needs COL,ROW, a cell of the 260 x 220 map (0,0 to 259,219), not \"" +
                     text + "\"");
  return *cell;
}

std::string emulatorNames() {
  std::string names;
  // The separator goes before each name but the first, so the list has no trailing comma.
  for (const hosts::OplEmulator& e : hosts::oplEmulators())
    names += std::string(names.empty() ? "" : ", ") + e.name;
  return names;
}

}  // namespace

// One pass over the arguments fills the settings, then the rules between options are checked, so
// the order in which options are given does not matter to those rules. The first fault throws
// UsageError and no settings are returned. An option with a single value that is given twice keeps
// the later one.
CommandLine parseCommandLine(const std::vector<std::string>& args) {
  CommandLine cl;
  // Holds the last option seen that makes sense only with a window, to be named in the message if
  // the run turns out to be headless; empty when there was none.
  std::string windowOption;
  std::string pictureOption;  // --scale or --no-aspect, which a video takes too
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Takes the next argument and moves i past it, so the loop does not read it as an option.
    // Whatever stands there is taken, even another option: after --replay, the word --mute would
    // be the file name. The name arg was bound before i moved and still means the option in the
    // messages.
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw UsageError(arg + " needs a value");
      return args[++i];
    };
    // An empty name is no file: taken as none, it would drop an output without a word.
    auto fileName = [&](const char* what = "a file name") -> const std::string& {
      const std::string& v = value();
      if (v.empty()) throw UsageError(arg + " needs " + what + ", not an empty one");
      return v;
    };
    if (arg == "--data") {
      cl.dataDirectory = fileName("a folder name");
      cl.dataDirectoryGiven = true;
    } else if (arg == "--world") {
      cl.worldPath = value();
    } else if (arg == "--watch") {
      cl.watch = true;
    } else if (arg == "--start") {
      cl.start = parseStart(value());
    } else if (arg == "--continue") {
      cl.continueSave = true;
    } else if (arg == "--save") {
      cl.keepSave = true;
    } else if (arg == "--headless") {
      cl.headless = true;
    } else if (arg == "--frames") {
      cl.lastFrame = parseFrame(arg, value());
    } else if (const OutputRow* row = findOutput(arg)) {
      // The table's row decides how the value is read: a framed output takes FRAME:PATH, the
      // others a plain file name. The request keeps a pointer to the row, which asksFor later
      // reads its kind from.
      OutputRequest request{.row = row, .path = {}, .frame = 0};
      if (row->framed()) {
        const std::string& v = value();
        // The first colon splits the value, so the path may hold colons of its own:
        // 120:C:\shot.png gives frame 120 and path C:\shot.png. A missing colon or an empty path
        // is refused here; an empty frame, as in :shot.png, goes on to parseFrame, which refuses
        // it.
        const auto colon = v.find(':');
        if (colon == std::string::npos || colon + 1 == v.size())
          throw UsageError(arg + " needs " + row->argument + ", not \"" + v + "\"");
        request.frame = parseFrame(arg, v.substr(0, colon));
        request.path = v.substr(colon + 1);
      } else {
        request.path = fileName();
      }
      // A row may have no rule for names. Where it has one, null means the name fits, and any
      // other result is the phrase that completes the message.
      if (const char* needs = row->nameNeeds ? row->nameNeeds(request.path) : nullptr)
        throw UsageError(arg + " needs " + needs + ", not \"" + request.path + "\"");
      addOutput(cl.outputs, std::move(request));
    } else if (arg == "--replay") {
      cl.replayPath = fileName();
    } else if (arg == "--opl") {
      cl.oplEmulator = value();
      bool known = false;
      // The name must match one in the emulator list exactly. Checking it now lets the message
      // list the choices, before anything is started with the name.
      for (const hosts::OplEmulator& e : hosts::oplEmulators()) known |= cl.oplEmulator == e.name;
      if (!known) {
        throw UsageError("--opl needs one of " + emulatorNames() + ", not \"" + cl.oplEmulator +
                         "\"");
      }
    } else if (arg == "--mute") {
      cl.mute = true;
      windowOption = arg;
    } else if (arg == "--volume") {
      cl.volumePercent = parseVolume(value());
      windowOption = arg;
    } else if (arg == "--scale") {
      cl.scale = parseScale(value());
      // Kept apart from windowOption because scale and aspect also shape a video, so whether they
      // are allowed without a window depends on the outputs, known only after the loop.
      pictureOption = arg;
    } else if (arg == "--fullscreen") {
      cl.fullscreen = true;
      windowOption = arg;
    } else if (arg == "--no-aspect") {
      cl.aspect = false;
      pictureOption = arg;
    } else if (arg == "--help" || arg == "-h") {
      // Only noted: parsing goes on, so a bad option after this one still throws. Help and version
      // do lift the demand that a headless run has an end.
      cl.help = true;
    } else if (arg == "--version") {
      cl.version = true;
    } else {
      // There are no plain arguments, so a stray file name ends up here too.
      throw UsageError("unknown option \"" + arg + "\"");
    }
  }
  // Tests the flag and not the folder's name, so the rule rests on the option having been given.
  if (cl.dataDirectoryGiven && !cl.worldPath.empty())
    throw UsageError("--data and --world are two worlds; give one");
  if (cl.watch && cl.worldPath.empty())
    throw UsageError("--watch follows the sources of a --world MAP; give one");
  if (cl.watch && (cl.continueSave || cl.keepSave))
    throw UsageError(std::string(cl.continueSave ? "--continue" : "--save") +
                     " keeps to one world; --watch plays a new one on every save of its sources");
  if (cl.watch && cl.headless)
    throw UsageError("--watch is for the window; there is none with --headless");
  // Without a clip to shape, a picture option has no use in a headless run and is treated as a
  // window option. With --headless --scale 2 alone, windowOption becomes --scale and the next test
  // refuses it; with a clip asked for, it stays empty and the run is accepted. This must come
  // before that test, and a true window option already noted keeps its place in the message.
  if (cl.headless && windowOption.empty() && !asksFor(cl, OutputKind::clip))
    windowOption = pictureOption;
  if (cl.headless && !windowOption.empty())
    throw UsageError(windowOption + " is for the window; there is none with --headless");
  // Headless time runs as fast as the CPU allows: a run without an end would fill its files
  // without bound.
  if (cl.headless && !cl.help && !cl.version && cl.lastFrame == 0 && cl.replayPath.empty())
    throw UsageError("--headless needs an end: --frames N, or --replay FILE (which ends " +
                     std::to_string(replayEndSeconds) + " s after the recording's last event)");
  return cl;
}

bool asksFor(const CommandLine& cl, OutputKind kind) {
  // Rows are read without a null test: parseCommandLine adds a request only for a row that
  // findOutput returned.
  for (const OutputRequest& r : cl.outputs)
    if (r.row->kind == kind) return true;
  return false;
}

OutputSettings outputSettings(const CommandLine& cl) {
  // A scale that was not given becomes 3 for the video only; cl.scale itself is left as it is, so
  // the window can still tell that none was asked for.
  return {.oplEmulator = cl.oplEmulator,
          .videoScale = cl.scale > 0 ? cl.scale : 3,
          .videoAspect = cl.aspect,
          .videoProgress = true};
}

std::string usageLine() {
  std::string line =
      "usage: tarnbel [--data DIR | --world MAP [--watch]] [--start COL,ROW] [--headless] "
      "[--continue] [--save] [--frames N] [--replay FILE] ";
  // The outputs come from the same table the parser looks its options up in, so a new row shows up
  // here and in the help without a change to either text. The dots mark an output that may be
  // given more than once.
  for (const OutputRow& row : outputTable()) {
    line.append("[").append(row.option).append(" ").append(row.argument).append("]");
    line.append(row.repeatable ? "... " : " ");
  }
  return line +
         "[--opl NAME] [--scale N] [--fullscreen] [--no-aspect] [--mute] [--volume PERCENT] "
         "[--help] [--version]";
}

std::string helpText() {
  // Each output's lines, its option and argument in the first column.
  std::string outputs;
  for (const OutputRow& row : outputTable()) {
    std::string column(2, ' ');
    column.append(row.option).append(" ").append(row.argument);
    // Pads the option to 24 characters, where the help text starts, or by one space when it is
    // longer. For example, --replay FILE with its indent is 15 characters and gets 9 spaces, while
    // a column of 30 becomes 31 and pushes only its own first line to the right.
    column.resize(std::max<std::size_t>(column.size() + 1, 24), ' ');
    std::string_view help = row.help;
    // Runs once even for an empty help text, so that the option is still listed. Later lines get
    // 24 spaces in place of the option.
    for (bool first = true; !help.empty() || first; first = false) {
      // With no line break left, find gives npos and the minimum turns it into the rest of the
      // text.
      const std::size_t end = std::min(help.find('\n'), help.size());
      outputs += (first ? column : std::string(24, ' ')) + std::string(help.substr(0, end)) + "\n";
      // Drops the line and its break, but never more than is left, which remove_prefix requires.
      // With ab, a break and cd, the first round removes 3 characters and the second 2, and the
      // loop ends. A break at the very end adds no blank line.
      help.remove_prefix(std::min(end + 1, help.size()));
    }
  }
  std::string emulators;
  for (const hosts::OplEmulator& e : hosts::oplEmulators())
    emulators += "                          " + std::string(e.name) + ": " + e.description + "\n";
  // The chain starts from a std::string, which the additions of literals need. The folder list,
  // the replay's extra seconds, the outputs and the emulators are put in as values; the rest, exit
  // codes included, is fixed text that must be kept in step with the program by hand.
  return usageLine() +
         "\n\n"
         "Plays the Tarnbel world of EDITOR.DAT, SPRITELIB.DAT and (optionally) WORLD.DAT: from\n"
         "--data DIR, or else the first that holds them of the current folder,\n" +
         dataPlacesHelp() +
         "\n"
         "Arrow keys walk, Ctrl throws the boomerang, Escape quits; a joystick or game controller\n"
         "found at start walks with its stick, throws with button 1 (south, A) and quits with\n"
         "button 2 (east, B).\n"
         "Alt+Enter switches the window to full screen and back.\n\n"
         "  --data DIR            read the data files from DIR\n"
         "  --world MAP           play a world from its sources: MAP is its Tiled map (.tmx)\n"
         "                        or a folder holding one, checked and packed in memory as\n"
         "                        tarnbel-assets packs it; a world with faults does not play\n"
         "  --watch               with --world, in the window: every save of a source is\n"
         "                        checked and packed again, and the game starts again on it,\n"
         "                        replaying the input so far at full speed to the tick it was\n"
         "                        at; a save with faults is told, and the last good world plays "
         "on\n"
         "  --start COL,ROW       the hero starts on that map cell (no wall), in its room;\n"
         "                        a recording of the run starts there too\n"
         "  --continue            play on from this world's save, at the tick it was made;\n"
         "                        a world changed since starts anew, and says so\n"
         "  --save                keep this run's save at its end (the window keeps one\n"
         "                        without asking when it plays without --replay, as it\n"
         "                        plays too, and offers it at its start)\n"
         "  --headless            no window and no sound; time runs as fast as the CPU allows;\n"
         "                        needs --frames or --replay to end\n"
         "  --frames N            end after frame N, as if Escape were pressed\n"
         "  --replay FILE         take keyboard and joystick input from a recording; headless\n"
         "                        without --frames, end " +
         std::to_string(replayEndSeconds) +
         " s after its last event, as if Escape were\n"
         "                        pressed\n" +
         outputs + "  --opl NAME            the OPL emulator for the sound and the WAV:\n" +
         emulators +
         "  --scale N             open the window at N times 320 x 240 (default: the largest\n"
         "                        that fits the desktop); it always shows whole multiples\n"
         "  --fullscreen          start in full screen\n"
         "  --no-aspect           square pixels: 320 x 200 in place of the 4:3 picture\n"
         "  --mute                no sound in the window (the sound files are still written)\n"
         "  --volume PERCENT      the window's sound volume, 0 to 100 (default 100)\n"
         "  --help                show this text\n"
         "  --version             show the version\n"
         "\n"
         "Exit codes: 0 when the player quits or --frames is reached; 1 when no window could be\n"
         "opened, an output could not be written, a --screenshot frame was never reached or a\n"
         "--world has faults; 2 for a bad command line or recording (a --start on a wall), an\n"
         "output that is not a file, is an input or is another output, or no EDITOR.DAT; 3 when\n"
         "the data folder does not\n"
         "exist; 4 or 5 when EDITOR.DAT cannot be opened; 100 when it is too short; 201 for a\n"
         "value out of its range; 203 when memory is exhausted; 65 when WORLD.DAT is there but\n"
         "cannot be played; 70 when the machine stops.\n"
         "Errors of the game itself are reported as \"Runtime error N at SSSS:OOOO.\" on standard\n"
         "output, followed by a line on standard error that says what it means.\n";
}

}  // namespace app
