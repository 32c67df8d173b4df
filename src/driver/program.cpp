// The program driver.
#include "driver/program.h"

namespace driver {
namespace {

constexpr uint16_t codeSegment = 0x1000;
constexpr core::FarPtr levelMapSite{codeSegment, 0x0012};
constexpr core::FarPtr tileBlockSite{codeSegment, 0x0027};
constexpr core::FarPtr backgroundSite{codeSegment, 0x003C};
constexpr core::FarPtr backBufferSite{codeSegment, 0x0051};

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
  createActors();
  text.textPaper = 255;  // Paper pixels leave the picture as it is.
  text.textSurface = video.backBuffer;
  drawCount = 3;
  currentRoomCol = -1;
}

void Program::createActors() {
  ::actors::Actor& hero = actors.construct<::actors::PlayerActor>(1, 1, 13, 0, 32, 16);
  hero.speech.assign("The Hero");
  hero.speechColor = 2;
  ::actors::Actor& scripted = actors.construct<::actors::Actor>(2, 13, 13, 0, 80, 32);
  scripted.speech.assign("Gandalf");
  scripted.speechColor = 9;
  scripted.script.assign(builtinScript);
  ::actors::Actor& twin = actors.construct<::actors::WallFollowerActor>(3, 1, 0, 0, 16, 16);
  twin.speech.assign("Twin");
  twin.speechColor = 5;
  // Each throw gives the boomerang its sprites, room, place and empty speech; of these values
  // only the room and place matter, through its first depth key.
  actors.construct<::actors::Actor>(4, 25, 0, 0, 0, 0);
  // What the actors see of the engine from here on.
  platform::Runtime& runtime = machine_.runtime();
  world = {
      .levelMap = level.levelMap,
      .keyTable = &keyboard.keyTable,
      .joystick = &joystick,
      .random = [&runtime](uint16_t bound) { return runtime.random(bound); },
      .fatal = [&runtime](core::RuntimeError error,
                          core::FarPtr site) { runtime.fatal(error, site); },
      .boomerang = &actors[4],
      .drawCount = &drawCount,
      .currentRoomCol = &currentRoomCol,
      .currentRoomRow = &currentRoomRow,
      .sprites = &sprites,
      .text = &text,
      .drawOrder = &drawOrder,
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
    const ::actors::Actor& hero = actors[1];
    if (currentRoomCol != hero.roomCol || currentRoomRow != hero.roomRow) {
      // The hero never leaves the map, so the room is always one drawRoom can paint.
      currentRoomCol = hero.roomCol;
      currentRoomRow = hero.roomRow;
      level.drawRoom(static_cast<uint16_t>(currentRoomCol), static_cast<uint16_t>(currentRoomRow),
                     video.backgroundBuffer);
    }
    video.restoreBackground();
    ::actors::drawActors(actors, world);
    video.presentFrame();
    if (options_.framePresented) options_.framePresented(frame);
    joystick.readJoystick();
    // The boomerang (actor 4) never thinks: the hero's think flies it.
    for (uint8_t i = 1; i <= 3; ++i) actors[i].think(world);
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
