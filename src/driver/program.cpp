// The program driver.
#include "driver/program.h"

#include "actors/drawing.h"
#include "actors/start_table.h"
#include "core/fatal_sites.h"

namespace driver {
namespace {

// The machine places the handlers the program defines in the driver's code segment.
static_assert(core::codeSegment::driver == platform::Machine::programCodeSegment);

}  // namespace

Program::Program(platform::Machine& machine, ProgramOptions options)
    : video(machine),
      level(machine),
      sprites(machine),
      text(machine.vga().memory()),
      music(machine),
      timer(machine, [this] { music.musicTick(); }),
      keyboard(machine),
      joystick(machine),
      timerServiceAddress(machine.defineCode("timerService", [this] { timer.timerService(); })),
      keyboardHandlerAddress(
          machine.defineCode("keyboardHandler", [this] { keyboard.keyboardHandler(); })),
      exitHandlerAddress(machine.defineCode("exitHandler", [this] { exitHandler(); })),
      machine_(machine),
      options_(std::move(options)) {}

int Program::run() {
  return machine_.runtime().run([this] {
    engineInit();
    startUp();
    frameLoop();
    machine_.runtime().halt(0);
  });
}

void Program::engineInit() {
  platform::Runtime& runtime = machine_.runtime();
  level.levelMap = runtime.allocate(graphics::mapBytes, core::fatalSite::levelMapAllocation);
  level.tileBlock =
      runtime.allocate(graphics::tileBlockBytes, core::fatalSite::tileBlockAllocation);
  video.backgroundBuffer =
      runtime.allocate(graphics::frameBytes, core::fatalSite::backgroundAllocation);
  video.backBuffer = runtime.allocate(graphics::frameBytes, core::fatalSite::backBufferAllocation);
  music.musicChannelCount = 1;
  music.channelStream[0] = music::builtinSong;
  music.initMusic();  // Enables the music; nothing sounds until the timer steps it.
}

void Program::loadLevel() {
  level.load(levelFileName, video.levelPalette.data());
}

void Program::startUp() {
  loadLevel();
  sprites.loadSpriteLibrary(spriteFileName);  // Success or not, start-up goes on.
  sprites.setSpriteOrigin(video.backBuffer, graphics::roomViewOrigin);
  joystick.calibrateJoystick();
  installHandlers();
  video.enterGraphicsMode();
  video.setBuiltinPalette();
  createActors();
  text.textPaper = 255;  // Paper pixels leave the picture as it is.
  text.textSurface = video.backBuffer;
  world.frame.drawCount = 3;
  world.frame.currentRoomCol = -1;
}

void Program::createActors() {
  actors::createStartActors(actorTable);
  // What the actors see of the engine from here on; the controls follow every frame.
  platform::Runtime& runtime = machine_.runtime();
  world.levelMap = level.levelMap;
  world.boomerang = &actorTable[4];
  world.random = [&runtime](uint16_t bound) { return runtime.random(bound); };
  world.fatal = [&runtime](core::RuntimeError error, core::FarPtr site) {
    runtime.fatal(error, site);
  };
  world.sprites = &sprites;
  world.text = &text;
}

actors::Controls Program::readControls() const {
  return {
      .keyTable = keyboard.keyTable,
      .joystickUp = joystick.joystickUp(),
      .joystickDown = joystick.joystickDown(),
      .joystickLeft = joystick.joystickLeft(),
      .joystickRight = joystick.joystickRight(),
      .joystickButton1 = joystick.joystickButton1(),
  };
}

void Program::installHandlers() {
  level.fillCellOffsets();
  keyboard.keyTable.clear();
  platform::Runtime& runtime = machine_.runtime();
  savedExitSlot = runtime.exitSlot;
  runtime.exitSlot = exitHandlerAddress;
  platform::Dos& dos = machine_.dos();
  timer.oldTimerVector = dos.getVector(8);
  dos.setVector(8, timerServiceAddress);
  // Channel 0, low then high byte, mode 2, binary: 11931 clocks, about 100.007 Hz.
  machine_.outb(platform::Pit::controlPort, 0x34);
  machine_.outb(platform::Pit::channel0Port, 0x9B);
  machine_.outb(platform::Pit::channel0Port, 0x2E);
  keyboard.oldKeyboardVector = dos.getVector(9);
  dos.setVector(9, keyboardHandlerAddress);
}

void Program::frameLoop() {
  for (;;) {
    ++frame;
    const actors::Actor& hero = actorTable[1];
    actors::FrameState& state = world.frame;
    if (state.currentRoomCol != hero.roomCol || state.currentRoomRow != hero.roomRow) {
      // The hero never leaves the map, so the room is always one drawRoom can paint.
      state.currentRoomCol = hero.roomCol;
      state.currentRoomRow = hero.roomRow;
      level.drawRoom(static_cast<uint16_t>(state.currentRoomCol),
                     static_cast<uint16_t>(state.currentRoomRow), video.backgroundBuffer);
    }
    video.restoreBackground();
    actors::drawActors(actorTable, world);
    video.presentFrame();
    if (options_.framePresented) options_.framePresented(frame);
    joystick.readJoystick();
    // Nothing changes the keys or the stick while the actors think: interrupts come only
    // while the loop waits below.
    world.controls = readControls();
    // The boomerang (actor 4) never thinks: the hero's think flies it.
    for (uint8_t i = 1; i <= 3; ++i) actorTable[i].think(world);
    // The CPU halts until the next interrupt; a tick falling between the test and the reset
    // is lost, as it always was.
    while (timer.frameTicks <= 3) machine_.halt();
    timer.frameTicks = 0;
    if (keyboard.keyTable.isDown(input::scan::escape)) break;
    if (joystick.joystickButton2()) break;
    if (frame == options_.lastFrame) break;
  }
}

void Program::exitHandler() {
  music.silenceMusic();
  machine_.runtime().exitSlot = savedExitSlot;
  machine_.outb(platform::Pit::controlPort, 0x34);
  machine_.outb(platform::Pit::channel0Port, 0x00);
  machine_.outb(platform::Pit::channel0Port, 0x00);
  platform::Dos& dos = machine_.dos();
  dos.setVector(8, timer.oldTimerVector);
  dos.setVector(9, keyboard.oldKeyboardVector);
  machine_.int10(0x0003);
  dos.printString(farewellMessage);
}

}  // namespace driver
