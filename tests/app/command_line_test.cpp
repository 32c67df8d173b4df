// The game's command line.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include "app/output_table.h"

namespace app {
namespace {

// Hands parseCommandLine lists of arguments without a program name, then compares the fields of
// the CommandLine it returns or the text of the UsageError it throws. Refusals are matched word
// for word, and an ADD_FAILURE after the call reports a list that was wrongly accepted. Output
// options become requests in cl.outputs, ordered as outputTable() has them, and one test walks
// that table so that its rows are covered without being listed here. outputSettings() then turns a
// parsed line into the clip's scale and aspect. The tests share no state and can run in any order.
TEST(CommandLine, NoArgumentsPlaysFromTheCurrentDirectory) {
  const CommandLine cl = parseCommandLine({});
  EXPECT_EQ(cl.dataDirectory, ".");
  EXPECT_FALSE(cl.headless);
  // 0 means that no end was given; it cannot be mistaken for a frame, since --frames takes only 1
  // or more.
  EXPECT_EQ(cl.lastFrame, 0u);
  EXPECT_TRUE(cl.outputs.empty());
  // 0 likewise means no --scale: the option itself accepts 1 to 16 and refuses 0.
  EXPECT_EQ(cl.scale, 0);
  EXPECT_FALSE(cl.fullscreen);
  EXPECT_TRUE(cl.aspect);
}

TEST(CommandLine, WindowOptions) {
  const CommandLine cl = parseCommandLine({"--scale", "3", "--fullscreen", "--no-aspect"});
  EXPECT_EQ(cl.scale, 3);
  EXPECT_TRUE(cl.fullscreen);
  EXPECT_FALSE(cl.aspect);
}

TEST(CommandLine, ReadsEveryOption) {
  // The recording is given last and expected first, so a parser that kept the order of the
  // arguments would fail here.
  const CommandLine cl =
      parseCommandLine({"--data", "d", "--headless", "--frames", "3", "--screenshot", "1:a.png",
                        "--screenshot", "8:dir/b:c.png", "--replay", "r", "--record", "w"});
  EXPECT_EQ(cl.dataDirectory, "d");
  EXPECT_TRUE(cl.headless);
  EXPECT_EQ(cl.lastFrame, 3u);
  EXPECT_EQ(cl.replayPath, "r");
  // In the output table's order, the recording first, each screenshot on its own.
  ASSERT_EQ(cl.outputs.size(), 3u);
  EXPECT_EQ(cl.outputs[0].name(), "--record w");
  // Only the first colon splits the argument: "8:dir/b:c.png" is frame 8 and the path
  // "dir/b:c.png", whose own colon stays.
  EXPECT_EQ(cl.outputs[2].frame, 8u);
  EXPECT_EQ(cl.outputs[2].path, "dir/b:c.png");
  EXPECT_EQ(cl.outputs[2].name(), "--screenshot 8:dir/b:c.png");
  // The map's last cell is a cell of it.
  const CommandLine world = parseCommandLine({"--world", "m.tmx", "--start", "259,219"});
  EXPECT_EQ(world.worldPath, "m.tmx");
  // ASSERT rather than EXPECT, because the next line dereferences the optional.
  ASSERT_TRUE(world.start);
  // Cells count from 0 on a map of 260 x 220, so 259,219 is the far corner; one row further,
  // 0,220, is refused in the next test.
  EXPECT_EQ(*world.start, (hosts::StartCell{259, 219}));
}

// Each refusal for its own reason: a headless run without an end is refused too, so a case
// that is only refused would pass whichever rule refused it.
TEST(CommandLine, RejectsWhatItDoesNotKnow) {
  struct Case {
    std::vector<std::string> args;
    // The whole message, not a part of it: a changed word in the parser's text has to be changed
    // here too.
    const char* says;
  };
  // A missing value and an empty one are different refusals, hence both {"--data"} and {"--data",
  // ""}. For --screenshot, "1:" has no file and fails as N:FILE, while ":a.png" has its colon and
  // a file, so it gets as far as the frame number and is refused for the empty text before the
  // colon. The window options stand before --headless in one row and after it in others, as the
  // rule must not depend on their order.
  const Case cases[] = {
      {{"--fly"}, "unknown option \"--fly\""},
      {{"EDITOR.DAT"}, "unknown option \"EDITOR.DAT\""},
      {{"--frames"}, "--frames needs a value"},
      {{"--frames", "0"}, "--frames needs a frame number of 1 or more, not \"0\""},
      {{"--frames", "x"}, "--frames needs a frame number of 1 or more, not \"x\""},
      {{"--frames", "-1"}, "--frames needs a frame number of 1 or more, not \"-1\""},
      {{"--screenshot", "a.png"}, "--screenshot needs N:FILE, not \"a.png\""},
      {{"--screenshot", "1:"}, "--screenshot needs N:FILE, not \"1:\""},
      {{"--screenshot", ":a.png"}, "--screenshot needs a frame number of 1 or more, not \"\""},
      {{"--data"}, "--data needs a value"},
      {{"--data", ""}, "--data needs a folder name, not an empty one"},
      {{"--headless", "--frames", "9", "--wav", ""}, "--wav needs a file name, not an empty one"},
      {{"--headless", "--frames", "9", "--opl-log", ""},
       "--opl-log needs a file name, not an empty one"},
      {{"--headless", "--frames", "9", "--vgm", ""}, "--vgm needs a file name, not an empty one"},
      {{"--headless", "--frames", "9", "--video", ""},
       "--video needs a file name, not an empty one"},
      {{"--headless", "--frames", "9", "--record", ""},
       "--record needs a file name, not an empty one"},
      {{"--headless", "--replay", ""}, "--replay needs a file name, not an empty one"},
      {{"--scale"}, "--scale needs a value"},
      {{"--scale", "0"}, "--scale needs a whole number from 1 to 16, not \"0\""},
      {{"--scale", "17"}, "--scale needs a whole number from 1 to 16, not \"17\""},
      {{"--scale", "2x"}, "--scale needs a whole number from 1 to 16, not \"2x\""},
      {{"--headless", "--frames", "9", "--scale", "2"},
       "--scale is for the window; there is none with --headless"},
      {{"--fullscreen", "--headless", "--frames", "9"},
       "--fullscreen is for the window; there is none with --headless"},
      {{"--headless", "--frames", "9", "--no-aspect"},
       "--no-aspect is for the window; there is none with --headless"},
      {{"--start", "0,220"},
       "--start needs COL,ROW, a cell of the 260 x 220 map (0,0 to 259,219), not \"0,220\""},
      {{"--start", "5,5,5"},
       "--start needs COL,ROW, a cell of the 260 x 220 map (0,0 to 259,219), not \"5,5,5\""},
      {{"--world", "m.tmx", "--data", "d"}, "--data and --world are two worlds; give one"},
      {{"--watch"}, "--watch follows the sources of a --world MAP; give one"},
      {{"--world", "m.tmx", "--watch", "--headless", "--frames", "9"},
       "--watch is for the window; there is none with --headless"},
  };
  for (const Case& c : cases) {
    // The checks below are the same lines for every case, so the trace is what tells which
    // arguments failed.
    SCOPED_TRACE(testing::PrintToString(c.args));
    try {
      parseCommandLine(c.args);
      ADD_FAILURE() << "accepted";
    } catch (const UsageError& e) {
      // Both sides are C strings; without the std::string, EXPECT_EQ would compare their addresses
      // instead of their text.
      EXPECT_EQ(std::string(e.what()), c.says);
    }
  }
}

// Outputs come in the table's order whatever the command line's, so that the checks name
// them alike; the last of an option given twice counts, and each screenshot is its own.
TEST(CommandLine, OutputsComeInTheTablesOrder) {
  // --wav is given twice and leaves one request, with last.wav. The screenshots keep the order
  // they were given in, frame 5 before frame 2: they are not sorted by frame.
  const CommandLine cl = parseCommandLine({"--screenshot", "5:b.png", "--vgm", "v", "--wav",
                                           "first.wav", "--screenshot", "2:a.png", "--record", "r",
                                           "--wav", "last.wav", "--video", "c.gif"});
  std::vector<std::string> names;
  // name() holds the option with its argument, so comparing one list checks the order, the number
  // of requests and which --wav won.
  for (const OutputRequest& r : cl.outputs) names.push_back(r.name());
  EXPECT_EQ(names,
            (std::vector<std::string>{"--record r", "--video c.gif", "--wav last.wav", "--vgm v",
                                      "--screenshot 5:b.png", "--screenshot 2:a.png"}));
}

// Every row's argument is checked alike: a new row gets the refusals with no code of its own.
TEST(CommandLine, EveryOutputRefusesAMissingOrEmptyName) {
  for (const OutputRow& row : outputTable()) {
    SCOPED_TRACE(row.option);
    const std::string option = row.option;
    // A framed option takes N:FILE. Its empty name is therefore tried as "3:", a good frame number
    // with no file after it, where the other options get "".
    const bool framed = row.framed();
    // No --headless here, so the rule that such a run needs an end cannot be what refuses these.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{option}, option + " needs a value"},
        {{option, framed ? "3:" : ""},
         framed ? option + " needs N:FILE, not \"3:\""
                : option + " needs a file name, not an empty one"},
    };
    for (const auto& [args, says] : cases) {
      try {
        parseCommandLine(args);
        ADD_FAILURE() << "accepted";
      } catch (const UsageError& e) {
        EXPECT_EQ(std::string(e.what()), says);
      }
    }
  }
}

// A clip takes --scale and --no-aspect headless too; without one they are the window's.
TEST(CommandLine, TheClipTakesThePictureOptionsHeadless) {
  // The same --scale and --no-aspect are refused in a headless run without --video, as the table
  // of refusals above shows; the clip is what gives them a picture to act on.
  const CommandLine cl = parseCommandLine(
      {"--headless", "--frames", "9", "--video", "c.mp4", "--scale", "2", "--no-aspect"});
  EXPECT_EQ(outputSettings(cl).videoScale, 2);
  EXPECT_FALSE(outputSettings(cl).videoAspect);
  // With no --scale the clip is drawn at 3, although an empty command line parses to a scale of 0:
  // the default comes from outputSettings(), so read the clip's scale there and not from the
  // CommandLine.
  EXPECT_EQ(outputSettings(parseCommandLine({"--video", "c.mp4"})).videoScale, 3);
  try {
    // An output alone is not enough: --wav has no picture, so --scale still counts as the
    // window's.
    parseCommandLine({"--headless", "--frames", "9", "--wav", "w.wav", "--scale", "2"});
    ADD_FAILURE() << "accepted";
  } catch (const UsageError& e) {
    EXPECT_EQ(std::string(e.what()), "--scale is for the window; there is none with --headless");
  }
  try {
    // The ending is checked while parsing, so a clip of an unknown kind is refused before a run
    // begins.
    parseCommandLine({"--video", "c.avi"});
    ADD_FAILURE() << "accepted";
  } catch (const UsageError& e) {
    EXPECT_EQ(std::string(e.what()),
              "--video needs a file ending in .mkv, .mp4, .webm or .gif, not \"c.avi\"");
  }
}

// Without a window there is no player to quit, so --frames or --replay has to end the run. Outputs
// such as --wav and --record do not count as an end, and --help passes without one.
TEST(CommandLine, AHeadlessRunNeedsAnEnd) {
  struct Case {
    std::vector<std::string> args;
    bool refused;
  };
  const Case cases[] = {
      {{"--headless"}, true},
      {{"--headless", "--wav", "w.wav", "--record", "r.txt"}, true},
      {{"--headless", "--frames", "9"}, false},
      {{"--headless", "--replay", "r.txt"}, false},
      {{"--headless", "--help"}, false},
      {{"--replay", "r.txt"}, false},  // the window ends when its player quits
      {{}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    if (!c.refused) {
      EXPECT_NO_THROW(parseCommandLine(c.args));
      continue;
    }
    try {
      parseCommandLine(c.args);
      ADD_FAILURE() << "accepted";
    } catch (const UsageError& e) {
      // One message serves all the refused rows, so the table holds only whether a row is refused.
      EXPECT_EQ(std::string(e.what()),
                "--headless needs an end: --frames N, or --replay FILE (which ends 5 s after the "
                "recording's last event)");
    }
  }
}

}  // namespace
}  // namespace app
