// The driver on the headless host: start-up and exit orders, pacing, the fatal errors.
#include "driver/program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "actors/actor.h"
#include "actors/player_actor.h"
#include "actors/start_table.h"
#include "actors/wall_follower_actor.h"
#include "core/fatal_sites.h"
#include "graphics/builtin_palette.h"
#include "hosts/headless/headless_host.h"
#include "support/program_run.h"
#include "support/test_level.h"

namespace driver {
namespace {

using platform::InputEvent;

class ProgramTest : public testing_support::ProgramRun {
 protected:
  void writeLevel() { level.write(dir.path() / "EDITOR.DAT"); }

  // The exit handler has run: text mode, the BIOS's vectors and timer rate, the slot emptied.
  void expectMachineRestored() const {
    EXPECT_EQ(machine->vga().mode(), 0x03);
    EXPECT_EQ(machine->vector(8), platform::Machine::biosTimerHandler);
    EXPECT_EQ(machine->vector(9), platform::Machine::biosKeyboardHandler);
    EXPECT_EQ(machine->pit().periodClocks(), 65536u);
    EXPECT_TRUE(machine->runtime().exitSlot.isNull());
  }

  // The trace without the interrupt acknowledgements and the DAC data bytes, with each
  // synthesiser register write (address, then data) as one "opl RR VV".
  std::vector<std::string> deviceOrder() const {
    std::vector<std::string> kept;
    for (const std::string& s : trace) {
      if (s == "out 20 20" || s.rfind("out 3C9 ", 0) == 0) continue;
      if (s.rfind("out 388 ", 0) == 0) {
        kept.push_back(std::string("opl ").append(s, 8));
      } else if (s.rfind("out 389 ", 0) == 0) {
        kept.back().append(" ").append(s, 8);
      } else {
        kept.push_back(s);
      }
    }
    return kept;
  }
};

TEST_F(ProgramTest, StartUpAndExitDeviceTrafficInOrder) {
  writeLevel();
  ASSERT_EQ(run({.lastFrame = 2}), 0);
  const std::vector<std::string> expected = {
      // engineInit: the synthesiser's modes
      "opl 08 00",
      "opl 01 20",
      "opl BD DF",
      // installHandlers
      "setvec 08 1000:0010 timerService",
      "out 43 34",
      "out 40 9B",
      "out 40 2E",
      "setvec 09 1000:0020 keyboardHandler",
      // enterGraphicsMode with the level palette, then the built-in palette
      "int10 0013",
      "out 3C8 00",
      "out 3C8 00",
      // the first tick, in the first frame's wait: the song's first event
      "opl B0 00",
      "opl 20 24",
      "opl 60 8F",
      "opl 80 0F",
      "opl E0 01",
      "opl 23 21",
      "opl 63 F7",
      "opl 83 09",
      "opl E3 01",
      "opl C0 07",
      "opl 40 00",
      "opl 43 00",
      "opl A0 6B",
      "opl B0 2D",
      // exitHandler: the music silenced first, then the timer and the vectors
      "opl 40 3F",
      "opl 43 3F",
      "opl B0 00",
      "out 43 34",
      "out 40 00",
      "out 40 00",
      "setvec 08 F000:FEA5 biosTimer",
      "setvec 09 F000:E987 biosKeyboard",
      "int10 0003",
  };
  EXPECT_EQ(deviceOrder(), expected);
  EXPECT_EQ(std::count_if(trace.begin(), trace.end(),
                          [](const std::string& s) { return s.rfind("out 3C9 ", 0) == 0; }),
            2 * 768);
  EXPECT_EQ(out.str(), "Thank you for using Tarnbel\r\n");
  expectMachineRestored();
  // The DAC still holds the built-in palette: mode 3 writes no palette.
  EXPECT_EQ(machine->vga().dac(), graphics::builtinPalette);
}

TEST_F(ProgramTest, SavesThePreviousExitProcedureAndRunsItAfterwards) {
  writeLevel();
  std::vector<std::string> order;
  host = std::make_unique<hosts::HeadlessHost>();
  machine = std::make_unique<platform::Machine>(
      *host, platform::MachineConfig{.currentDirectory = dir.path(), .standardOutput = &out});
  const core::FarPtr earlier =
      machine->defineCode("earlier", [&] { order.push_back("earlier:" + out.str()); });
  machine->runtime().exitSlot = earlier;
  program = std::make_unique<Program>(*machine, ProgramOptions{.lastFrame = 1});
  EXPECT_EQ(program->run(), 0);
  EXPECT_EQ(program->savedExitSlot, earlier);
  ASSERT_EQ(order.size(), 1u);
  EXPECT_EQ(order[0], "earlier:Thank you for using Tarnbel\r\n");  // after exitHandler
}

TEST_F(ProgramTest, FirstFrameShowsTheHeroStartRoom) {
  level.setRoomCell(13, 0, 0, 0, 77);
  level.setRoomCell(13, 0, 12, 10, 78);
  writeLevel();
  std::vector<uint8_t> frame1;
  ASSERT_EQ(run({.lastFrame = 1,
                 .framePresented =
                     [&](uint32_t) {
                       frame1.assign(machine->vga().memory(), machine->vga().memory() + 64000);
                     }}),
            0);
  ASSERT_EQ(frame1.size(), 64000u);
  EXPECT_EQ(program->world.frame.currentRoomCol, 13);
  EXPECT_EQ(frame1[8 * 320 + 5], 255 - 77);                // top-left cell's marker pixel
  EXPECT_EQ(frame1[(8 + 160) * 320 + 5 + 192], 255 - 78);  // bottom-right cell
  EXPECT_EQ(frame1[0], 0);
}

TEST_F(ProgramTest, FramesBeginEveryFourTicks) {
  writeLevel();
  std::vector<uint32_t> ticks;
  ASSERT_EQ(
      run({.lastFrame = 6, .framePresented = [&](uint32_t) { ticks.push_back(machine->ticks()); }}),
      0);
  EXPECT_EQ(ticks, (std::vector<uint32_t>{0, 4, 8, 12, 16, 20}));
}

TEST_F(ProgramTest, EscapeEndsTheLoopAfterTheFrameInWhichItIsSeen) {
  writeLevel();
  hosts::Recording input;
  input.events = {{10, InputEvent::Kind::key, 0x01}};
  uint32_t frames = 0;
  ASSERT_EQ(run({.lastFrame = 50, .framePresented = [&](uint32_t f) { frames = f; }}, input), 0);
  EXPECT_EQ(frames, 3u);  // frame 3 waits from tick 8 to 12; Escape came before tick 10
  EXPECT_EQ(out.str(), "Thank you for using Tarnbel\r\n");
}

TEST_F(ProgramTest, JoystickButton2EndsTheLoopAndTheStickIsMeasuredEveryFrame) {
  writeLevel();
  hosts::Recording input;
  input.joystickPresent = true;
  input.events = {{.tick = 10, .kind = InputEvent::Kind::buttons, .button2 = true}};
  uint32_t frames = 0;
  ASSERT_EQ(run({.lastFrame = 50, .framePresented = [&](uint32_t f) { frames = f; }}, input), 0);
  // Unlike Escape, the button is what frame 4 measured at tick 12: frame 3 measured at tick 8,
  // before the press.
  EXPECT_EQ(frames, 4u);
  EXPECT_EQ(out.str(), "Thank you for using Tarnbel\r\n");
  // Calibration and each frame fire the one-shots once, after the frame is presented.
  EXPECT_EQ(std::count_if(trace.begin(), trace.end(),
                          [](const std::string& s) { return s.rfind("out 201 ", 0) == 0; }),
            1 + 4);
}

// A key byte for tick 0 reaches the program's keyboard handler whatever happened before the
// first wait: with a stick attached, the measurement's re-enabled interrupts do not hand it
// to the BIOS instead.
TEST_F(ProgramTest, InputOfTick0ReachesTheProgramWithOrWithoutAJoystick) {
  writeLevel();
  for (bool stick : {false, true}) {
    SCOPED_TRACE(stick);
    hosts::Recording input;
    input.joystickPresent = stick;
    input.events = {{0, InputEvent::Kind::key, 0x01}};
    uint32_t frames = 0;
    ASSERT_EQ(run({.lastFrame = 50, .framePresented = [&](uint32_t f) { frames = f; }}, input), 0);
    EXPECT_EQ(frames, 1u);  // Escape is down at the end of the first frame
  }
}

TEST_F(ProgramTest, EscapePressedAndReleasedWithinAFrameIsNotSeen) {
  writeLevel();
  hosts::Recording input;
  input.events = {{5, InputEvent::Kind::key, 0x01}, {6, InputEvent::Kind::key, 0x81}};
  uint32_t frames = 0;
  ASSERT_EQ(run({.lastFrame = 5, .framePresented = [&](uint32_t f) { frames = f; }}, input), 0);
  EXPECT_EQ(frames, 5u);
}

TEST_F(ProgramTest, MissingLevelFileIsError2BeforeAnythingIsInstalled) {
  EXPECT_EQ(run(), 2);
  EXPECT_EQ(out.str(), "Runtime error 2 at 1200:0031.\r\n");
  EXPECT_EQ(machine->vga().modeSets(), 0u);
  EXPECT_EQ(machine->vector(8), platform::Machine::biosTimerHandler);
  EXPECT_EQ(machine->vector(9), platform::Machine::biosKeyboardHandler);
  // Only the synthesiser's mode writes of engineInit came before the level file.
  EXPECT_EQ(deviceOrder(), (std::vector<std::string>{"opl 08 00", "opl 01 20", "opl BD DF"}));
}

TEST_F(ProgramTest, LevelFileLengths) {
  struct Case {
    std::size_t bytes;
    int exitCode;
  };
  const Case cases[] = {{94575, 100}, {767, 100}, {0, 100}, {94576, 0}, {94577 + 1000, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    auto bytes = level.bytes();
    bytes.resize(c.bytes, 0xEE);
    testing_support::writeFile(dir.path() / "EDITOR.DAT", bytes);
    EXPECT_EQ(run({.lastFrame = 1}), c.exitCode);
    if (c.exitCode != 0) {
      EXPECT_EQ(out.str().rfind("Runtime error 100 at 1200:00", 0), 0u) << out.str();
      EXPECT_EQ(machine->vga().modeSets(), 0u);
    }
    EXPECT_EQ(machine->dos().openFiles(), c.exitCode == 0 ? 0u : 1u);
  }
}

TEST_F(ProgramTest, ShortReadFailsAtTheReadThatComesUpShort) {
  auto bytes = level.bytes();
  bytes.resize(94575);
  testing_support::writeFile(dir.path() / "EDITOR.DAT", bytes);
  EXPECT_EQ(run(), 100);
  EXPECT_EQ(out.str(), "Runtime error 100 at 1200:0094.\r\n");  // the map read
}

TEST_F(ProgramTest, ReadOnlyLevelFileLoads) {
  writeLevel();
  std::filesystem::permissions(dir.path() / "EDITOR.DAT", std::filesystem::perms::owner_read);
  EXPECT_EQ(run({.lastFrame = 1}), 0);
}

TEST_F(ProgramTest, ExhaustedHeapIsError203) {
  writeLevel();
  const uint32_t needed = 57200 + 37184 + 64000 + 64000;  // in whole paragraphs
  EXPECT_EQ(run({.lastFrame = 1}, {}, needed), 0);
  EXPECT_EQ(run({.lastFrame = 1}, {}, needed - 1), 203);
  EXPECT_EQ(out.str(), "Runtime error 203 at 1000:0051.\r\n");  // the back buffer
  EXPECT_EQ(machine->vga().modeSets(), 0u);
}

TEST_F(ProgramTest, FatalErrorAfterInstallationRestoresTheMachineFirst) {
  writeLevel();
  const int code = run({.framePresented = [&](uint32_t frame) {
    if (frame == 3) core::raiseRuntimeError(core::RuntimeError::rangeCheck, {0x1100, 0x0200});
  }});
  EXPECT_EQ(code, 201);
  EXPECT_EQ(out.str(), "Thank you for using Tarnbel\r\nRuntime error 201 at 1100:0200.\r\n");
  expectMachineRestored();
}

// A song that breaks its format mid-run: the timer's tick reports the range error, and the
// exit handler silences the channels (at most the chip's nine) and still restores the timer,
// the vectors and the text mode, in that order, before the report.
TEST_F(ProgramTest, ASongFormatErrorInTheTimerTickEndsThroughTheExitHandler) {
  struct Case {
    const char* what;
    std::vector<uint8_t> stream;
    uint8_t channels;
    std::vector<std::string> tick;  // what the failing tick writes
    core::FarPtr site;
  };
  std::vector<std::string> nineEnds;
  nineEnds.reserve(9);
  for (int ch = 0; ch < 9; ++ch) nineEnds.push_back("opl B" + std::to_string(ch) + " 00");
  const Case cases[] = {
      {"a pitch byte below 'a'", {0x03, 0x40, 5}, 1, {"opl B0 00"}, core::fatalSite::musicNote},
      {"ten channels", {0x00}, 10, nineEnds, core::fatalSite::musicChannel},
  };
  writeLevel();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int code = run({.framePresented = [&](uint32_t frame) {
      if (frame != 2) return;
      music::Music& m = program->music;
      m.musicChannelCount = c.channels;
      for (auto& stream : m.channelStream) stream = c.stream;
      m.channelPosition.fill(0);
      m.channelWait.fill(0);
      trace.clear();
    }});
    EXPECT_EQ(code, 201);
    std::vector<std::string> expected = c.tick;
    // The exit: channel 0 still has the song's additive instrument, the others none (FM).
    expected.insert(expected.end(), {"opl 40 3F", "opl 43 3F", "opl B0 00"});
    for (int ch = 1; ch < std::min<int>(c.channels, 9); ++ch) {
      char op[3][24];
      const int o = music::operatorOffsets[static_cast<std::size_t>(ch)];
      std::snprintf(op[0], sizeof op[0], "opl %02X 00", 0x40 + o);
      std::snprintf(op[1], sizeof op[1], "opl %02X 3F", 0x43 + o);
      std::snprintf(op[2], sizeof op[2], "opl B%d 00", ch);
      expected.insert(expected.end(), {op[0], op[1], op[2]});
    }
    expected.insert(expected.end(),
                    {"out 43 34", "out 40 00", "out 40 00", "setvec 08 F000:FEA5 biosTimer",
                     "setvec 09 F000:E987 biosKeyboard", "int10 0003"});
    std::vector<std::string> exitOrder;
    for (const std::string& s : deviceOrder())
      if (s.rfind("opl ", 0) == 0 || s.rfind("out 4", 0) == 0 || s.rfind("setvec", 0) == 0 ||
          s.rfind("int10", 0) == 0)
        exitOrder.push_back(s);
    EXPECT_EQ(exitOrder, expected);
    char report[80];
    std::snprintf(report, sizeof report,
                  "Thank you for using Tarnbel\r\nRuntime error 201 at %04X:%04X.\r\n",
                  c.site.segment, c.site.offset);
    EXPECT_EQ(out.str(), report);
    expectMachineRestored();
  }
}

TEST_F(ProgramTest, KeysReachTheKeyTableWhileRunning) {
  writeLevel();
  hosts::Recording input;
  input.events = {{1, InputEvent::Kind::key, 0xE0}, {1, InputEvent::Kind::key, 0x4D}};
  bool sawRight = false;
  ASSERT_EQ(
      run({.lastFrame = 3,
           .framePresented =
               [&](uint32_t) { sawRight = sawRight || program->keyboard.keyTable.isDown(0x4D); }},
          input),
      0);
  EXPECT_TRUE(sawRight);
}

TEST_F(ProgramTest, RunsAreDeterministic) {
  writeLevel();
  std::vector<std::string> first;
  ASSERT_EQ(run({.lastFrame = 20}), 0);
  first = trace;
  const uint64_t clocks = machine->nowClocks();
  ASSERT_EQ(run({.lastFrame = 20}), 0);
  EXPECT_EQ(trace, first);
  EXPECT_EQ(machine->nowClocks(), clocks);
}

TEST_F(ProgramTest, StartUpCreatesTheFourActorsOfTheStartTableInTheirTypes) {
  writeLevel();
  bool checked = false;
  // Frame 1 is presented before anyone has thought: the actors are as start-up left them but
  // for what drawing them changed.
  ASSERT_EQ(run({.lastFrame = 1,
                 .framePresented =
                     [&](uint32_t) {
                       checked = true;
                       for (uint8_t i = 1; i <= 4; ++i) {
                         const actors::ActorStart& e = actors::actorStarts[i - 1u];
                         const actors::Actor& a = program->actorTable[i];
                         SCOPED_TRACE(e.name);
                         const actors::ActorType type =
                             dynamic_cast<const actors::PlayerActor*>(&a)
                                 ? actors::ActorType::playerActor
                             : dynamic_cast<const actors::WallFollowerActor*>(&a)
                                 ? actors::ActorType::wallFollowerActor
                                 : actors::ActorType::actor;
                         EXPECT_EQ(type, e.type);
                         EXPECT_EQ(a.spriteBase, e.spriteBase);
                         EXPECT_EQ(a.roomCol, e.roomCol);
                         EXPECT_EQ(a.roomRow, e.roomRow);
                         EXPECT_EQ(a.x, e.x);
                         EXPECT_EQ(a.y, e.y);
                         // The three actors drawn have their drawing keys; the boomerang,
                         // not drawn, still has the constructor's.
                         EXPECT_EQ(a.depthKey, i <= 3 ? e.roomRow * 176 + e.y : e.roomCol + e.x);
                         EXPECT_EQ(a.speech.view(), e.speech);
                         // Frame 1 reveals the first character of the labels in the start room.
                         const bool shown = e.roomCol == 13 && e.roomRow == 0 && !e.speech.empty();
                         EXPECT_EQ(a.speechShown, shown ? 1 : 0);
                         EXPECT_EQ(a.speechColor, e.speechColor);
                         EXPECT_EQ(a.script.view(), e.script);
                       }
                       EXPECT_EQ(program->world.frame.drawCount, 3);
                     }}),
            0);
  EXPECT_TRUE(checked);
}

TEST_F(ProgramTest, HoldingRightTakesTheHeroIntoTheNextRoomAndTheScreenFollows) {
  // The start room (13, 0) is free floor up to the room on its right, (26, 0); a marker tile
  // in each tells them apart on screen.
  level.setRoomCell(13, 0, 6, 8, 5);
  level.setRoomCell(26, 0, 6, 8, 6);
  writeLevel();
  hosts::Recording input;
  input.events = {{0, InputEvent::Kind::key, input::scan::right}};
  std::vector<int16_t> shown;
  ASSERT_EQ(run({.lastFrame = 62,
                 .framePresented =
                     [&](uint32_t) {
                       const actors::Actor& hero = program->actorTable[1];
                       // Every frame shows the room the hero stood in as it began.
                       EXPECT_EQ(program->world.frame.currentRoomCol, hero.roomCol);
                       EXPECT_EQ(program->world.frame.currentRoomRow, hero.roomRow);
                       const uint8_t marker =
                           machine->vga().memory()[(8 + 8 * 16 + 8) * 320 + 5 + 6 * 16 + 8];
                       EXPECT_EQ(marker, program->world.frame.currentRoomCol == 13 ? 5 : 6);
                       shown.push_back(program->world.frame.currentRoomCol);
                     }},
                input),
            0);
  EXPECT_EQ(shown.front(), 13);
  EXPECT_EQ(shown.back(), 26);
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));  // one change, 13 to 26
  EXPECT_EQ(program->actorTable[1].roomRow, 0);
  EXPECT_EQ(program->actorTable[1].y, 16);
}

TEST_F(ProgramTest, AScriptNumberAbove255EndsTheProgramWithError201) {
  writeLevel();
  const int code = run({.framePresented = [&](uint32_t frame) {
    // Read once the pause of the first command is over.
    if (frame == 2) program->actorTable[2].script.assign("256-");
  }});
  EXPECT_EQ(code, 201);
  EXPECT_EQ(out.str(), "Thank you for using Tarnbel\r\nRuntime error 201 at 1300:0174.\r\n");
  EXPECT_EQ(machine->vga().mode(), 0x03);
}

TEST_F(ProgramTest, ActorsStayInsideTheirRoomsAndTheMapThroughALongSession) {
  // The input of the golden run walled-long-session: down to the openings' row, right through
  // rooms while throwing now and then, then back left and up. Its frames are the golden
  // files; this checks what the drawing relies on in every frame between them.
  level = testing_support::TestLevel::walledRooms();
  writeLevel();
  using input::scan::ctrl;
  using input::scan::down;
  using input::scan::left;
  using input::scan::right;
  using input::scan::up;
  hosts::Recording input;
  auto key = [&](uint32_t tick, uint8_t code, bool press) {
    input.events.push_back(
        {tick, InputEvent::Kind::key, static_cast<uint8_t>(press ? code : code | 0x80)});
  };
  key(0, down, true);
  key(64, down, false);
  key(64, right, true);
  for (uint32_t t = 100; t < 3000; t += 200) key(t, ctrl, true), key(t + 40, ctrl, false);
  key(1600, right, false);
  key(1600, left, true);
  key(2400, left, false);
  key(2400, up, true);
  key(2800, up, false);
  std::stable_sort(input.events.begin(), input.events.end(),
                   [](const InputEvent& a, const InputEvent& b) { return a.tick < b.tick; });
  ASSERT_EQ(run({.lastFrame = 800,
                 .framePresented =
                     [&](uint32_t) {
                       for (uint8_t i = 1; i <= 3; ++i) {
                         const actors::Actor& a = program->actorTable[i];
                         SCOPED_TRACE(testing::Message() << "actor " << int{i});
                         ASSERT_TRUE(a.x >= 0 && a.x <= 192 && a.y >= 0 && a.y <= 160);
                         ASSERT_TRUE(a.roomCol >= 0 && a.roomCol <= 247 && a.roomCol % 13 == 0);
                         ASSERT_TRUE(a.roomRow >= 0 && a.roomRow <= 209 && a.roomRow % 11 == 0);
                       }
                     }},
                input),
            0);
  EXPECT_EQ(out.str(), "Thank you for using Tarnbel\r\n");
}

}  // namespace
}  // namespace driver
