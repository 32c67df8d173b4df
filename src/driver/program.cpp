// The program driver.
#include "driver/program.h"

namespace driver {
namespace {

constexpr uint16_t codeSegment = 0x1000;
constexpr platform::FarPtr levelMapSite{codeSegment, 0x0012};
constexpr platform::FarPtr tileBlockSite{codeSegment, 0x0027};
constexpr platform::FarPtr backgroundSite{codeSegment, 0x003C};
constexpr platform::FarPtr backBufferSite{codeSegment, 0x0051};

// The hero's start room. The room on screen follows the hero once the actors exist; until
// then it is this one.
constexpr int16_t heroRoomCol = 13;
constexpr int16_t heroRoomRow = 0;

}  // namespace

Program::Program(platform::Machine& machine, ProgramOptions options)
    : video(machine),
      level(machine),
      sprites(machine),
      text(machine),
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
  level.levelMap = runtime.allocate(graphics::mapBytes, levelMapSite);
  level.tileBlock = runtime.allocate(graphics::tileBlockBytes, tileBlockSite);
  video.backgroundBuffer = runtime.allocate(graphics::frameBytes, backgroundSite);
  video.backBuffer = runtime.allocate(graphics::frameBytes, backBufferSite);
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
  // The four actors are created here once the actor module exists.
  text.textPaper = 255;  // Paper pixels leave the picture as it is.
  text.textSurface = video.backBuffer;
  drawCount = 3;
  currentRoomCol = -1;
}

void Program::installHandlers() {
  // The frames are paragraph-aligned blocks: the background buffer starts at offset 0.
  level.fillCellOffsets(0);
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
    if (currentRoomCol != heroRoomCol || currentRoomRow != heroRoomRow) {
      currentRoomCol = heroRoomCol;
      currentRoomRow = heroRoomRow;
      level.drawRoom(static_cast<uint16_t>(currentRoomCol), static_cast<uint16_t>(currentRoomRow),
                     video.backgroundBuffer);
    }
    video.restoreBackground();
    // The actors and their labels are drawn here once the actor module exists.
    video.presentFrame();
    if (options_.framePresented) options_.framePresented(frame);
    joystick.readJoystick();
    // Actors 1 to 3 think here once the actor module exists.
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
