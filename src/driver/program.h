// The program driver: start-up, installation of the handlers, the frame loop and the exit.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "actors/actor_table.h"
#include "actors/label_cache.h"
#include "actors/world.h"
#include "driver/world_events.h"
#include "driver/world_file.h"
#include "graphics/level.h"
#include "graphics/sprite_library.h"
#include "graphics/text.h"
#include "graphics/video.h"
#include "input/joystick.h"
#include "input/keyboard.h"
#include "input/timer.h"
#include "music/music.h"
#include "platform/machine.h"

namespace driver {

struct ProgramOptions {
  // Leave the frame loop at the end of this frame (counted from 1) as if Escape were down;
  // 0 plays until the player quits.
  uint32_t lastFrame = 0;
  // Called right after each frame has been presented, with its number.
  std::function<void(uint32_t frame)> framePresented = nullptr;
};

// The frame loop presents a frame, then waits until this many timer ticks have passed.
inline constexpr uint32_t ticksPerFrame = 4;
// How long a world's closing text stays on the screen: 3 seconds of timer ticks.
inline constexpr uint32_t endingHoldTicks = 300;
// The closing text's lines are this many pixel rows apart, the block centred on the screen.
inline constexpr int endingLineRows = 10;

inline constexpr const char* farewellMessage = "Thank you for using Tarnbel\r\n$";
inline constexpr const char* levelFileName = "EDITOR.DAT";
inline constexpr const char* spriteFileName = "SPRITELIB.DAT";
// The exit code of a run that ends because WORLD.DAT is there but cannot be played (the
// sysexits code for bad input data); Program::worldFault says why.
inline constexpr uint16_t worldRefusedExitCode = 65;

class Program {
 public:
  explicit Program(platform::Machine& machine, ProgramOptions options = {});
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // The program entry: engineInit, the main body and the termination sequence. Returns the
  // exit code. Runs once.
  int run();

  // The steps of the main program, public so that tests can take them one at a time.
  void engineInit();
  void loadLevel();
  // Reads WORLD.DAT, when there is one, into `worldFile` and gives its song to the music. No
  // file (DOS's file not found) leaves the demo's actors and song. A file that cannot be
  // opened or read, or that parseWorldFile refuses, ends the program with
  // worldRefusedExitCode, `worldFault` saying why. Before the timer service is installed.
  void loadWorld();
  void installHandlers();
  void startUp();  // everything after engineInit up to the frame loop
  // The actors in index order (the world file's, or the demo's four), then
  // the world they see.
  void createActors();
  // This frame's controls as the actors see them: the key table and the joystick tests.
  actors::Controls readControls() const;
  void frameLoop();
  // The frame loop's body in the steps a caller that owns the loop takes one at a time, as
  // frameLoop does: frameStep, then machine halts until frameTicksPassed(), then endFrame.
  // frameStep draws the room and the actors, presents the frame, reads the joystick, lets
  // the actors think and, in a version 2 world, plays its events; once the world has ended it
  // presents the closing text instead.
  void frameStep();
  bool frameTicksPassed() const { return timer.frameTicks >= ticksPerFrame; }
  // Starts the next frame's count of ticks; false when the loop ends with this frame (Escape
  // or the stick's second button down, options.lastFrame reached, or a world's closing text
  // shown for endingHoldTicks).
  bool endFrame();
  // Never called directly: installHandlers puts it in the exit slot.
  void exitHandler();

  // Module state, one object per module.
  graphics::Video video;
  graphics::Level level;
  graphics::SpriteLibrary sprites;
  graphics::Text text;
  music::Music music;
  input::Timer timer;
  input::Keyboard keyboard;
  input::Joystick joystick;

  // 1 the hero, then the others, the boomerang last (in the demo's world 2 the scripted
  // character, 3 the wall follower, 4 the boomerang); constructed by createActors. The actors
  // reach the engine only through `world`, whose frame state (drawCount and the room on
  // screen) the driver owns.
  actors::ActorTable actorTable;
  actors::World world;
  // The labels kept between frames: the same pixels as drawing them, in less time.
  actors::LabelCache labels;
  // The world WORLD.DAT holds, kept for the whole run: the music plays from its channels.
  std::optional<WorldFile> worldFile;
  // Why WORLD.DAT was refused, when the run ended with worldRefusedExitCode: the byte offset
  // and the fault, or the DOS error.
  std::optional<std::string> worldFault;
  // When set before run, the hero starts on this cell, in its room, in place of the world's
  // start; the caller has made sure it is a cell of the map and no wall.
  std::optional<MapCell> heroStart;
  // A version 2 world's logic in play, made by createActors.
  std::optional<WorldEvents> events;
  core::FarPtr savedExitSlot;
  uint32_t frame = 0;  // frames begun so far

  // Code addresses of the program's handlers and exit procedure.
  const core::FarPtr timerServiceAddress;
  const core::FarPtr keyboardHandlerAddress;
  const core::FarPtr exitHandlerAddress;

 private:
  // A version 2 world's events, after the thinks.
  void runEvents();
  // A frame of a version 2 world's ending: the closing text alone on a black screen, drawn
  // once and presented every frame until endFrame ends the loop.
  void endingFrame();
  uint32_t endingHeldTicks_ = 0;
  bool endingDrawn_ = false;

  [[noreturn]] void refuseWorld(std::string why);

  platform::Machine& machine_;
  ProgramOptions options_;
};

}  // namespace driver
